# Installation and Debian packages.
#   cmake --install BUILD --prefix DIR     puts intro in DIR/bin (all assets are compiled in)
#   cpack --config BUILD/CPackConfig.cmake -B OUT   builds OUT/intro_<version>_<arch>.deb
# A cross build (cmake/toolchains/aarch64-linux-gnu.cmake) gives the arm64 package.
include(GNUInstallDirs)
install(TARGETS intro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/intro)

# Debian names the architecture of the target, not of the build machine.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(intro_deb_architecture amd64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(intro_deb_architecture arm64)
else()
  message(STATUS "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}: no .deb package")
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME intro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillpad")
set(CPACK_PACKAGE_CONTACT "Quillpad image team <image-team@quillpad.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audiovisual intro of the Quillpad factory image")
set(CPACK_PACKAGE_DESCRIPTION
  "A fullscreen OpenGL ES 3.0 show with its own tracker music, played through\n\
PulseAudio. Escape quits, F11 switches between fullscreen and a window.\n\
The music, font, logo, badge and texts are compiled into the program.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${intro_deb_architecture})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Written out, so that making a package needs no dpkg-dev (CPack's shlibdeps option would run
# dpkg-shlibdeps). The list is what dpkg-shlibdeps gives for both the amd64 and the arm64
# binary; tests/packaging checks that it names the package of every library the binary loads.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 4.4), libglfw3 (>= 3.2), libgles2, libpulse0 (>= 0.99.1)")
# The package carries the program without its debug information (the build keeps it).
set(CPACK_STRIP_FILES ON)

include(CPack)
