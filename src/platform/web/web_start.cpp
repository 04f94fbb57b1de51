#include "platform/web/web_start.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

#include "platform/web/page_query.h"

namespace vimba {

namespace {

// The query part of the page's address ("?seed=5"), or "" outside a page.
EM_JS(char*, PageAddressQuery, (), {
  const query = typeof location !== 'undefined' ? location.search : "";
  const size = lengthBytesUTF8(query) + 1;
  const buffer = _malloc(size);
  stringToUTF8(query, buffer, size);
  return buffer;
});

}  // namespace

bool AppendPageOptions(std::vector<std::string>& args, std::string& error) {
  char* text = PageAddressQuery();
  PageQuery query = ReadPageQuery(text);
  std::free(text);
  error = query.error;
  for (std::string& option : query.options) args.push_back(std::move(option));
  return error.empty();
}

}  // namespace vimba
