# Cross-building for 32-bit x86 Linux (i386, with the x87) with Debian's
# cross compiler and the i386 libraries installed beside the native ones
# (multiarch):
#   cmake -S . -B build-i386 --toolchain cmake/toolchains/i686-linux-gnu.cmake
# An x86-64 kernel runs the result directly.
set(VIMBA_TARGET_TRIPLET i686-linux-gnu)
set(VIMBA_MULTIARCH i386-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
