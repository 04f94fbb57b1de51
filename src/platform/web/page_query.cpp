/*
 * Turns the query of the page's address into command-line options, and a parser's message about
 * such an option back into the page's terms. One list of names serves both directions. The query
 * is cut at '&' and '=' before anything is decoded, so an escaped separator such as %26 stays part
 * of its value.
 */
#include "platform/web/page_query.h"

#include <utility>

#include "platform/process/quoted.h"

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
      // "%41" gives 4 * 16 + 1 = 65, 'A'.
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

constexpr std::string_view kPageOptions[] = {"seed", "fps", "frames"};

bool IsProgramOption(std::string_view name) {
  for (std::string_view known : kPageOptions) {
    if (name == known) return true;
  }
  return false;
}

// A name from outside as it appears in a message: quoted as every message
// quotes, and short.
std::string QuotedName(std::string_view name) {
  return Quoted(std::string(name.substr(0, 40)) + (name.size() > 40 ? "..." : ""));
}

}  // namespace

PageQuery ReadPageQuery(std::string_view query) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  PageQuery result;
  while (!query.empty()) {
    std::size_t end = query.find('&');
    std::string_view pair = query.substr(0, end);
    // Without a further '&' the rest is set empty outright: npos + 1 wraps to 0, so substr would
    // return the same query and the loop would never end.
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    if (pair.empty()) continue;
    std::size_t eq = pair.find('=');
    std::string name = PercentDecode(pair.substr(0, eq));
    if (!IsProgramOption(name)) {
      result.error = "unknown parameter " + QuotedName(name) + " in the address; known: seed, fps, frames";
      // Drops the options already read, so a result with an error carries none.
      result.options.clear();
      return result;
    }
    // The same wrap would make a bare "seed" its own value, "--seed=seed".
    std::string value = eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
    std::string option = "--";
    option += name;
    option += '=';
    option += value;
    result.options.push_back(std::move(option));
  }
  return result;
}

std::string PageWordedError(const std::string& commandLineError) {
  for (std::string_view known : kPageOptions) {
    // The closing blank makes the whole name count: "--fps " does not match a message that begins
    // "--fpsx".
    std::string prefix = "--" + std::string(known) + " ";
    if (commandLineError.rfind(prefix, 0) == 0) {
      return "parameter '" + std::string(known) + "' in the address " + commandLineError.substr(prefix.size());
    }
  }
  return commandLineError;
}

}  // namespace vimba
