# Cross-building for 64-bit ARM Linux with Debian's cross compiler and the
# arm64 libraries installed beside the native ones (multiarch):
#   cmake -S . -B build-aarch64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
# The build runs its own tools (the driver file, the icons) under qemu-user.
set(VIMBA_TARGET_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VIMBA_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
