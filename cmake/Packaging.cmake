# Installation.
#   cmake --install BUILD --prefix DIR     puts intro in DIR/bin (all assets are compiled in),
#                                          its manual page, copyright file and changelog, what
#                                          a desktop needs (the menu entry, the icons, the
#                                          AppStream metainfo) and the autostart entry in
#                                          SYSCONFDIR/xdg/autostart
# The Debian packages are built from debian/ by dpkg-buildpackage, which installs through this
# file: intro gets everything but the autostart entry, intro-autostart that entry.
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

# The manual page's section is 6quillpad: section 6 with a suffix of the project's own, because
# Debian's `manpages` ships intro(6), the introduction to section 6. `man 6quillpad intro` opens
# it (the suffix is also the .TH section of docs/intro.6.md).
set(intro_manual_section 6quillpad)
set(intro_docs ${PROJECT_BINARY_DIR}/packaging)
set(intro_manual ${intro_docs}/man6/intro.${intro_manual_section}.gz)
gzip_for_install(${PROJECT_SOURCE_DIR}/packaging/intro.6 ${intro_manual})
gzip_for_install(${PROJECT_SOURCE_DIR}/debian/changelog ${intro_docs}/doc/changelog.gz)
add_custom_target(intro_docs ALL DEPENDS ${intro_manual} ${intro_docs}/doc/changelog.gz)

install(TARGETS intro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${intro_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${intro_docs}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/intro)

# The desktop: the menu entry, its icon in the hicolor theme at the sizes launchers ask for,
# the AppStream metainfo, and the XDG autostart entry (in its own package: installing that one
# is the switch that greets every user at log-in). The program reads none of them. The id is reverse-DNS and names every one of these files.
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
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/debian/changelog
          -DDESKTOP_ENTRY=${intro_desktop_source}/${intro_app_id}.desktop
          -DTEMPLATE=${intro_desktop_source}/${intro_app_id}.metainfo.xml.in
          -DOUTPUT=${intro_metainfo} -DSCREENSHOT_BASE_URL=${INTRO_SCREENSHOT_BASE_URL}
          -P ${PROJECT_SOURCE_DIR}/cmake/MetainfoReleases.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog ${intro_desktop_source}/${intro_app_id}.desktop
          ${intro_desktop_source}/${intro_app_id}.metainfo.xml.in
          ${PROJECT_SOURCE_DIR}/cmake/MetainfoReleases.cmake
  COMMENT "Writing the AppStream metainfo with the releases of debian/changelog"
  VERBATIM)
add_custom_target(intro_desktop ALL DEPENDS ${intro_icon_files} ${intro_metainfo})

install(FILES ${intro_desktop_source}/${intro_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${intro_metainfo} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${intro_desktop_source}/autostart/${intro_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/xdg/autostart)

# The manual page is written in docs/intro.6.md; `cmake --build BUILD --target regenerate-manual`
# rewrites the committed packaging/intro.6 from it (go-md2man), and a unit test checks they match.
add_custom_target(regenerate-manual
  COMMAND go-md2man -in ${PROJECT_SOURCE_DIR}/docs/intro.6.md -out ${PROJECT_SOURCE_DIR}/packaging/intro.6
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/intro.6.md
  COMMENT "Regenerating packaging/intro.6"
  VERBATIM)
