#include "platform/web/page_query.h"

namespace vimba {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%41" becomes "A" and "+" a blank, as in a form's query; a broken escape stays as it is.
std::string PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool IsProgramOption(std::string_view name) {
  return name == "seed" || name == "fps" || name == "frames";
}

}  // namespace

std::vector<std::string> PageQueryOptions(std::string_view query) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  std::vector<std::string> options;
  while (!query.empty()) {
    std::size_t end = query.find('&');
    std::string_view pair = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    std::size_t eq = pair.find('=');
    std::string name = PercentDecode(pair.substr(0, eq));
    if (!IsProgramOption(name)) continue;
    if (eq == std::string_view::npos) {
      options.push_back("--" + name);
    } else {
      options.push_back("--" + name + "=" + PercentDecode(pair.substr(eq + 1)));
    }
  }
  return options;
}

}  // namespace vimba
