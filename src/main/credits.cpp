#include "main/credits.h"

#include <algorithm>

#include "main/credits_data.h"
#include "platform/services/console.h"
#include "platform/services/code_page.h"

namespace vimba {

namespace {

constexpr int kBlack = 0;
constexpr int kLightRed = 12;
constexpr int kLightMagenta = 13;
constexpr int kYellow = 14;

}  // namespace

CreditsTexts ParseCreditsTexts(std::string_view data) {
  CreditsTexts texts;
  while (!data.empty()) {
    std::size_t end = data.find('\n');
    std::string_view line = data.substr(0, end);
    data = end == std::string_view::npos ? std::string_view{} : data.substr(end + 1);
    std::size_t open = line.find('|');
    std::size_t close = line.rfind('|');
    if (line.empty() || line[0] == '#' || open == std::string_view::npos || close <= open) {
      continue;
    }
    std::string_view key = line.substr(0, std::min(line.find(' '), open));
    std::string value = Cp437FromUtf8(line.substr(open + 1, close - open - 1));
    if (key.size() == 5 && key.substr(0, 4) == "logo" && key[4] >= '1' && key[4] <= '5') {
      texts.logo[key[4] - '1'] = value;
    } else if (key == "notice") {
      texts.notice = value;
    } else if (key == "mail") {
      texts.mail = value;
    }
  }
  return texts;
}

const CreditsTexts& BuiltInCredits() {
  static const CreditsTexts texts = ParseCreditsTexts(kCreditsData);
  return texts;
}

void ShowCredits() {
  const CreditsTexts& texts = BuiltInCredits();
  SetBackground(kBlack);
  SetForeground(kYellow);
  ClearConsole();
  ConsoleWrite("VIMBA was made by Quelm Wendrak,");
  SetForeground(kLightMagenta);
  ConsoleWriteLine("                the ");
  for (int row = 0; row < 4; ++row) ConsoleWriteLine(texts.logo[row]);
  ConsoleWrite(texts.logo[4]);
  ConsoleWriteLine(texts.notice);
  SetForeground(kLightRed);
  ConsoleWriteLine();
  ConsoleWriteLine();
  ConsoleWrite("For flames, suggestions, congratulations, mail me at:");
  SetForeground(kYellow);
  ConsoleWriteLine(" " + texts.mail);
  ConsoleWriteLine();
  ConsoleWriteLine();
  ConsoleWrite("The Krellwick");
  ConsoleWrite('\'');
  ConsoleWriteLine("s ultimate trip through");
  ConsoleWriteLine("fractal codespace & chaotic behaviour");
  ConsoleWriteLine("will soon appear on CD-ROM!");
  ConsoleWriteLine("Read the read.me for more information!");
  ConsoleWriteLine();
  ConsoleWriteLine();
  ConsoleWriteLine();
  SetForeground(kLightRed);
  ConsoleWriteLine("---------- Vimba says: Koppiekrauw! -----------");
}

}  // namespace vimba
