# Cross-building for 32-bit x86 Linux (i386, with the x87) with Debian's
# cross compiler and the i386 libraries installed beside the native ones
# (multiarch):
#   cmake -S . -B build-i386 --toolchain cmake/toolchains/i686-linux-gnu.cmake
# An x86-64 kernel with 32-bit support runs the build's own tools (the driver
# file, the icons) directly, through an "emulator" that only starts them
# (without one CMake does not run a cross build's tools); a kernel without
# it (some containers), under qemu-user. The target's dynamic loader tells
# which: it is itself an i386 program.
set(VIMBA_TARGET_TRIPLET i686-linux-gnu)
set(VIMBA_MULTIARCH i386-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
execute_process(COMMAND /usr/${VIMBA_TARGET_TRIPLET}/lib/ld-linux.so.2 --version
                RESULT_VARIABLE vimba_i386_runs OUTPUT_QUIET ERROR_QUIET)
if(NOT vimba_i386_runs EQUAL 0)
  set(VIMBA_QEMU qemu-i386)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR env)
endif()
