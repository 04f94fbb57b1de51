// The credits screen, printed on the text console after graphics are closed.
#pragma once

#include <string>
#include <string_view>

namespace vimba {

// The texts that are data rather than code: the logo's five rows, the group's
// notice and the contact address, in code page 437.
struct CreditsTexts {
  std::string logo[5];
  std::string notice;
  std::string mail;
};

// Reads the credits data (UTF-8 lines "key |value|"). Missing keys stay empty.
CreditsTexts ParseCreditsTexts(std::string_view data);

// The texts built into the program.
const CreditsTexts& BuiltInCredits();

void ShowCredits();

}  // namespace vimba
