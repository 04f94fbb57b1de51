# The Debian package, made by CPack from what `cmake --install` installs:
#   cmake --preset release && cmake --build --preset release --target package
# writes build-release/vimba_<version>_<architecture>.deb, the architecture
# Debian's name for the machine the build is for: the build machine's
# (dpkg --print-architecture), or a cross toolchain's (VIMBA_DEB_ARCHITECTURE,
# cmake/toolchains/). Two builds of the same source give the same bytes:
# the files' times are SOURCE_DATE_EPOCH's (the newest changelog entry's when
# it is not set, as Debian's own builds do).

set(VIMBA_MAINTAINER "vimba maintainers <maintainers@users.noreply.c-seed-6e5a4dde.example>"
    CACHE STRING "The Debian package's maintainer")

if(NOT VIMBA_DEB_ARCHITECTURE)
  find_program(VIMBA_DPKG dpkg)
  if(VIMBA_DPKG)
    execute_process(COMMAND ${VIMBA_DPKG} --print-architecture
                    OUTPUT_VARIABLE VIMBA_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
endif()
set(VIMBA_DEB_ARCHITECTURE ${VIMBA_DEB_ARCHITECTURE} CACHE STRING
    "The Debian package's architecture (dpkg --print-architecture by default)")

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VIMBA_DEB_ARCHITECTURE})
set(CPACK_PACKAGE_NAME vimba)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VIMBA_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, with the versions dpkg-shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Video recording (--record FILE.mp4) runs ffmpeg; everything else works without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1995 PC graphics demo: particles in a chaotic flow")
# CPack puts the summary first and indents the rest (an empty line becomes " .").
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "300 particles follow a Lorenz-type flow, seen through a slowly tumbling 3D
view on a 640 x 480 screen with 256 indexed colours. Every point draws a
comet trail that fades by cycling the colour registers; a coloured credits
screen follows in text mode.

vimba computes exactly what the original DOS program computed, frame for
frame. It runs in a desktop window, in a terminal or headless, and records
the animation as a GIF, or as a video with ffmpeg.")

# The package's times, when SOURCE_DATE_EPOCH does not give them.
execute_process(COMMAND dpkg-parsechangelog -l ${PROJECT_SOURCE_DIR}/dist/debian/changelog -S Timestamp
                OUTPUT_VARIABLE VIMBA_CHANGELOG_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(cmake/CPackProject.cmake.in ${PROJECT_BINARY_DIR}/CPackProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProject.cmake)

include(CPack)
