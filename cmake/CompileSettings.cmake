# Compile settings shared by every target, as interface targets.

# Warnings: on and clean.
add_library(vimba_warnings INTERFACE)
target_compile_options(vimba_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Wimplicit-fallthrough)

# Number rules: extended precision (numbers/numbers.h), every operation
# rounded as written. No fused multiply-add, no fast-math reassociation.
add_library(vimba_numbers INTERFACE)
target_compile_options(vimba_numbers INTERFACE -ffp-contract=off -fno-fast-math)
# Decimal constants are converted at compile time (extended_decimal.h): the
# widest, near the ends of the extended range, take a few million steps;
# clang's budget for them becomes GCC's.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(vimba_numbers INTERFACE -fconstexpr-steps=33554432)
endif()
# The software extended type even where the x87 exists: to measure it, and
# to compare its screens with the coprocessor's at native speed.
option(VIMBA_SOFT_EXTENDED "Compute with the software extended type on x86 too" OFF)
if(VIMBA_SOFT_EXTENDED)
  target_compile_definitions(vimba_numbers INTERFACE VIMBA_SOFT_EXTENDED)
endif()

# Reproducible builds: no path of the source or build folder in what is
# built (debug information, __FILE__), so that two builds of the same source
# in different folders give the same bytes. The build folder is mapped after
# the source folder, which may hold it: the last matching map wins.
add_library(vimba_reproducible INTERFACE)
if(NOT EMSCRIPTEN)
  target_compile_options(vimba_reproducible INTERFACE
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
endif()

# Debian's build flags, when asked (-DVIMBA_DPKG_BUILDFLAGS=ON), as a Debian
# package's build uses them: dpkg-buildflags' hardening (stack protector,
# _FORTIFY_SOURCE, relocations read-only; DEB_BUILD_MAINT_OPTIONS=hardening=+all
# for all of it) for the target architecture (DEB_HOST_ARCH, from the
# toolchain in a cross build). Its -O2 comes before the build type's flags,
# which therefore decide the optimisation.
option(VIMBA_DPKG_BUILDFLAGS "Compile and link with Debian's build flags (dpkg-buildflags)" OFF)
if(VIMBA_DPKG_BUILDFLAGS)
  find_program(VIMBA_DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags REQUIRED)
  set(host_arch)
  if(VIMBA_DEB_ARCHITECTURE)
    set(host_arch DEB_HOST_ARCH=${VIMBA_DEB_ARCHITECTURE})
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${host_arch} ${VIMBA_DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE dpkg_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(PREPEND CMAKE_CXX_FLAGS "${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS} ")
  string(PREPEND CMAKE_EXE_LINKER_FLAGS "${dpkg_LDFLAGS} ")
  string(PREPEND CMAKE_SHARED_LINKER_FLAGS "${dpkg_LDFLAGS} ")
  message(STATUS "Debian build flags: ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS} | ${dpkg_LDFLAGS}")
endif()

# Sanitizers, for the sanitizer preset.
add_library(vimba_sanitizers INTERFACE)
if(VIMBA_SANITIZE)
  target_compile_options(vimba_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vimba_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# ThreadSanitizer, for the tsan preset: the program's own threads (the GIF
# workers, the video writer, the X watchdog) against the main thread and the
# signal handlers' flags. It cannot be combined with AddressSanitizer.
if(VIMBA_TSAN)
  if(VIMBA_SANITIZE OR VIMBA_FUZZ)
    message(FATAL_ERROR "VIMBA_TSAN cannot be combined with VIMBA_SANITIZE or VIMBA_FUZZ")
  endif()
  target_compile_options(vimba_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vimba_sanitizers INTERFACE -fsanitize=thread)
endif()

# Fuzzing: every object is instrumented for libFuzzer and checked by the
# sanitizers; only the fuzz targets link libFuzzer's main.
if(VIMBA_FUZZ)
  target_compile_options(vimba_sanitizers INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vimba_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

add_library(vimba_settings INTERFACE)
target_link_libraries(vimba_settings INTERFACE vimba_warnings vimba_numbers vimba_reproducible
                                                vimba_sanitizers)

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
   AND NOT VIMBA_TSAN AND NOT EMSCRIPTEN AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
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
