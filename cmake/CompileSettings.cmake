# Compile settings shared by every target, as interface targets.

# Warnings: on and clean.
add_library(vimba_warnings INTERFACE)
target_compile_options(vimba_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Wimplicit-fallthrough)

# Number rules: extended precision through long double, every operation
# rounded as written. No fused multiply-add, no fast-math reassociation.
add_library(vimba_numbers INTERFACE)
target_compile_options(vimba_numbers INTERFACE -ffp-contract=off -fno-fast-math)

# Sanitizers, for the sanitizer preset.
add_library(vimba_sanitizers INTERFACE)
if(VIMBA_SANITIZE)
  target_compile_options(vimba_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vimba_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# Fuzzing: every object is instrumented for libFuzzer and checked by the
# sanitizers; only the fuzz targets link libFuzzer's main.
if(VIMBA_FUZZ)
  target_compile_options(vimba_sanitizers INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vimba_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

add_library(vimba_settings INTERFACE)
target_link_libraries(vimba_settings INTERFACE vimba_warnings vimba_numbers vimba_sanitizers)

# Link-time optimisation for the optimised native builds: the program's hot
# helpers (rounding, plotting, the register load) sit in other files than the
# frame loop that calls them. Never with the sanitizers or the fuzzers.
# vimba_enable_lto(TARGET) turns it on for one target: the program and its
# benchmarks. The program's library keeps ordinary object code beside the LTO
# code (fat objects), and every other executable that links it (the tests,
# the tools) links that ordinary code with -fno-lto: GCC's linker plugin
# would otherwise redo the whole program's optimisation for each of them.
include(CheckIPOSupported)
set(VIMBA_IPO OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$" AND NOT VIMBA_SANITIZE AND NOT VIMBA_FUZZ
   AND NOT EMSCRIPTEN AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  check_ipo_supported(RESULT VIMBA_IPO OUTPUT VIMBA_IPO_ERROR LANGUAGES CXX)
  if(NOT VIMBA_IPO)
    message(STATUS "No link-time optimisation: ${VIMBA_IPO_ERROR}")
  endif()
endif()
if(VIMBA_IPO)
  target_link_options(vimba_settings INTERFACE
    $<$<NOT:$<BOOL:$<TARGET_PROPERTY:INTERPROCEDURAL_OPTIMIZATION>>>:-fno-lto>)
endif()

function(vimba_enable_lto target)
  if(VIMBA_IPO)
    set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      target_compile_options(${target} PRIVATE -ffat-lto-objects)
    else()
      target_link_options(${target} PRIVATE -flto=auto)  # one LTO job per processor
    endif()
  endif()
endfunction()
