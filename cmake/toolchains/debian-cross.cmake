# What the cross toolchain files share: Debian's cross compiler for
# VIMBA_TARGET_TRIPLET, libraries and pkg-config files from the multiarch
# folder (VIMBA_MULTIARCH, the triplet by default), and qemu-user
# (VIMBA_QEMU) to run the build's own tools where the machine cannot.
set(CMAKE_SYSTEM_NAME Linux)
if(NOT VIMBA_MULTIARCH)
  set(VIMBA_MULTIARCH ${VIMBA_TARGET_TRIPLET})
endif()
set(CMAKE_C_COMPILER ${VIMBA_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VIMBA_TARGET_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VIMBA_MULTIARCH})

# Libraries and packages of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VIMBA_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VIMBA_MULTIARCH}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The Debian package's architecture.
execute_process(COMMAND dpkg-architecture -t ${VIMBA_TARGET_TRIPLET} -q DEB_HOST_ARCH
                OUTPUT_VARIABLE VIMBA_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET)

if(VIMBA_QEMU)
  find_program(VIMBA_QEMU_PROGRAM ${VIMBA_QEMU})
  if(VIMBA_QEMU_PROGRAM)
    # -L: the target's dynamic loader and C library, where Debian's cross
    # packages put them.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VIMBA_QEMU_PROGRAM} -L /usr/${VIMBA_TARGET_TRIPLET})
  endif()
endif()
