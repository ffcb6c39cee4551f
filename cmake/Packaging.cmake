# Installation and Debian packages.
#   cmake --install BUILD --prefix DIR     puts intro in DIR/bin (all assets are compiled in),
#                                          its manual page, copyright file and changelog, and
#                                          what a desktop needs: the menu entry, the icons,
#                                          the AppStream metainfo, the autostart example
#   cpack --config BUILD/CPackConfig.cmake -B OUT   builds OUT/intro_<version>_<arch>.deb
# A cross build (cmake/toolchains/aarch64-linux-gnu.cmake) gives the arm64 package.
include(GNUInstallDirs)

# Debian ships manual pages and changelogs gzipped at the highest level and without a time
# stamp (-9n), so that the same sources always give the same bytes.
function(gzip_for_install source output)
  get_filename_component(dir ${output} DIRECTORY)
  get_filename_component(name ${output} NAME_WLE)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${dir}/${name}
    COMMAND gzip -9nf ${dir}/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()

set(intro_docs ${PROJECT_BINARY_DIR}/packaging)
gzip_for_install(${PROJECT_SOURCE_DIR}/packaging/intro.6 ${intro_docs}/man6/intro.6.gz)
gzip_for_install(${PROJECT_SOURCE_DIR}/packaging/changelog ${intro_docs}/doc/changelog.gz)
add_custom_target(intro_docs ALL DEPENDS ${intro_docs}/man6/intro.6.gz ${intro_docs}/doc/changelog.gz)

install(TARGETS intro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${intro_docs}/man6/intro.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${intro_docs}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/intro)

# The desktop: the menu entry, its icon in the hicolor theme at the sizes launchers ask for,
# the AppStream metainfo, and an autostart entry kept as an example with the documentation
# (an image copies it into an autostart folder: the manual page says how). The program reads
# none of them. The id is reverse-DNS and names every one of these files.
set(intro_app_id org.quillpad.intro)
set(intro_desktop_source ${PROJECT_SOURCE_DIR}/packaging/desktop)
set(intro_desktop ${PROJECT_BINARY_DIR}/packaging/desktop)
# Where docs/show is published; the metainfo's screenshots point there.
set(INTRO_SCREENSHOT_BASE_URL "https://quillpad.org/intro/show" CACHE STRING
    "Web address of the pictures in docs/show, for the AppStream screenshots")

# Each icon as SIZE:DRAWN:SCALE: drawn DRAWN pixels across by `imagegen icon` and written with
# every pixel a SCALE x SCALE block. The small sizes are each drawn for their own grid; the
# large ones are the 32-pixel drawing enlarged by whole factors, the show's own chunky pixels.
# Nothing is resampled, so no size is blurred.
set(intro_icon_sizes 16:16:1 22:22:1 24:24:1 32:32:1 48:48:1 64:32:2 128:32:4 256:32:8)
set(intro_icon_files "")
foreach(icon ${intro_icon_sizes})
  string(REPLACE ":" ";" icon ${icon})
  list(GET icon 0 size)
  list(GET icon 1 drawn)
  list(GET icon 2 scale)
  set(icon_dir ${intro_desktop}/icons/hicolor/${size}x${size}/apps)
  add_custom_command(
    OUTPUT ${icon_dir}/${intro_app_id}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    COMMAND imagegen icon ${intro_desktop_source}/icon.txt ${drawn} ${scale} ${icon_dir}/${intro_app_id}.png
    DEPENDS imagegen ${intro_desktop_source}/icon.txt
    COMMENT "Drawing the ${size} x ${size} icon"
    VERBATIM)
  list(APPEND intro_icon_files ${icon_dir}/${intro_app_id}.png)
  install(FILES ${icon_dir}/${intro_app_id}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(intro_metainfo ${intro_desktop}/${intro_app_id}.metainfo.xml)
add_custom_command(
  OUTPUT ${intro_metainfo}
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/packaging/changelog
          -DDESKTOP_ENTRY=${intro_desktop_source}/${intro_app_id}.desktop
          -DTEMPLATE=${intro_desktop_source}/${intro_app_id}.metainfo.xml.in
          -DOUTPUT=${intro_metainfo} -DSCREENSHOT_BASE_URL=${INTRO_SCREENSHOT_BASE_URL}
          -P ${PROJECT_SOURCE_DIR}/cmake/MetainfoReleases.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog ${intro_desktop_source}/${intro_app_id}.desktop
          ${intro_desktop_source}/${intro_app_id}.metainfo.xml.in
          ${PROJECT_SOURCE_DIR}/cmake/MetainfoReleases.cmake
  COMMENT "Writing the AppStream metainfo with the releases of packaging/changelog"
  VERBATIM)
add_custom_target(intro_desktop ALL DEPENDS ${intro_icon_files} ${intro_metainfo})

install(FILES ${intro_desktop_source}/${intro_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${intro_metainfo} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${intro_desktop_source}/autostart/${intro_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/intro/examples/autostart)

# The manual page is written in docs/intro.6.md; `cmake --build BUILD --target regenerate-manual`
# rewrites the committed packaging/intro.6 from it (go-md2man), and a unit test checks they match.
add_custom_target(regenerate-manual
  COMMAND go-md2man -in ${PROJECT_SOURCE_DIR}/docs/intro.6.md -out ${PROJECT_SOURCE_DIR}/packaging/intro.6
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/intro.6.md
  COMMENT "Regenerating packaging/intro.6"
  VERBATIM)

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
# Not games: those live in /usr/games. intro is an X11 program that fits no narrower section.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Written out, so that making a package needs no dpkg-dev (CPack's shlibdeps option would run
# dpkg-shlibdeps). The list is what dpkg-shlibdeps gives for both the amd64 and the arm64
# binary; tests/packaging checks that it names the package of every library the binary loads.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 4.4), libglfw3 (>= 3.2), libgles2, libpulse0 (>= 0.99.1), libx11-6, libx11-xcb1 (>= 2:1.8.4), libxcb-present0, libxcb-randr0, libxcb1 (>= 1.9.2)")
# The package carries the program without its debug information (the build keeps it).
set(CPACK_STRIP_FILES ON)

include(CPack)
