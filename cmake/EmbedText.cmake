# Writes INPUT's text into OUTPUT as a C++ string_view constant kCreditsData.
file(READ ${INPUT} content)
string(FIND "${content}" ")vimba\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} must not contain the raw-string delimiter")
endif()
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#pragma once\n#include <string_view>\nnamespace vimba {\ninline constexpr std::string_view kCreditsData = R\"vimba(${content})vimba\";\n}\n")
