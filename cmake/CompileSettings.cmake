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
