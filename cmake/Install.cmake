# What `cmake --install` puts on a reader's machine, and the Debian package made of it (CPack).
#
# Everything the app loads at run time is inside its executable: its own QML modules are static
# plugins and their files are resources (qrc:/qt/qml), the string catalogues are resources
# (:/i18n). The app therefore finds them wherever it is installed, and nothing of the build tree is
# written into it; the installed tree holds the executable, its desktop entry, icon, AppStream
# metadata, manual page and documents. Qt's own QML modules and plugins, the fonts and the secret
# store come from the system (the package's dependencies below).
#
# Components: `app` is the reader's (what the package holds); `service` is the local stand-in,
# installed only when asked for (`cmake --install build --component service`).
include(GNUInstallDirs)

set(MORVI_APP_ID "org.morvi.Comic")
set(MORVI_HOMEPAGE_URL "https://comic.morvi.invalid" CACHE STRING "The app's home page, in the metainfo and the package")
set(MORVI_SCREENSHOT_BASE_URL "${MORVI_HOMEPAGE_URL}/screenshots" CACHE STRING
  "Where the pictures of data/screenshots are published (AppStream wants them over https)")

# Every library it links is the system's: no search path of its own (qt_standard_project_setup's
# default, $ORIGIN/../lib, would send the loader looking beside the executable first).
set_target_properties(morvi-comic PROPERTIES INSTALL_RPATH "")
# Hardened as Debian builds its packages: every symbol bound at start and the relocations then made
# read-only (lintian's and hardening-check's "bindnow" and "relro"). Only the link changes.
target_link_options(morvi-comic PRIVATE LINKER:-z,relro LINKER:-z,now)
install(TARGETS morvi-comic RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
if(TARGET morvi-service)
  install(TARGETS morvi-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT service EXCLUDE_FROM_ALL)
endif()

set(data ${PROJECT_SOURCE_DIR}/data)
set(generated ${CMAKE_BINARY_DIR}/install-data)
install(FILES ${data}/${MORVI_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
configure_file(${data}/${MORVI_APP_ID}.metainfo.xml.in ${generated}/${MORVI_APP_ID}.metainfo.xml @ONLY)
install(FILES ${generated}/${MORVI_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)

# The icon: the drawing itself, and the fixed sizes rendered from it at build time.
install(FILES ${data}/icons/${MORVI_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT app)
set(icon_pngs "")
foreach(size 16 24 32 48 64 128 256 512)
  set(png ${generated}/icons/hicolor/${size}x${size}/apps/${MORVI_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/hicolor/${size}x${size}/apps
    COMMAND morvi-icon-render ${data}/icons/${MORVI_APP_ID}.svg ${size} ${png}
    DEPENDS morvi-icon-render ${data}/icons/${MORVI_APP_ID}.svg
    COMMENT "Rendering the icon at ${size}x${size}"
    VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT app)
endforeach()

# Debian's documents: the copyright, the changelog and the manual page, compressed as policy asks
# (gzip -9n: the same bytes on every build).
find_program(MORVI_GZIP gzip REQUIRED)
configure_file(${data}/debian/copyright ${generated}/copyright @ONLY)
set(changelog_gz ${generated}/changelog.gz)
set(manpage_gz ${generated}/morvi-comic.1.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${MORVI_GZIP} -9nc ${data}/debian/changelog > ${changelog_gz}
  DEPENDS ${data}/debian/changelog VERBATIM)
add_custom_command(OUTPUT ${manpage_gz}
  COMMAND ${MORVI_GZIP} -9nc ${data}/morvi-comic.1 > ${manpage_gz}
  DEPENDS ${data}/morvi-comic.1 VERBATIM)
add_custom_target(morvi_install_data ALL DEPENDS ${icon_pngs} ${changelog_gz} ${manpage_gz})
install(FILES ${generated}/copyright ${changelog_gz} ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/morvi-comic COMPONENT app)
install(FILES ${manpage_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)

# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh does it all).
set(CPACK_PACKAGE_NAME morvi-comic)
set(CPACK_PACKAGE_VENDOR "Morvi Comic developers")
set(CPACK_PACKAGE_CONTACT "Morvi Comic developers <maintainers@users.noreply.c-seed-d65a1336.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "comic reader for a Morvi comic service")
set(CPACK_PACKAGE_DESCRIPTION "Morvi Comic is the desktop reader of a Morvi comic service: a home feed,
rankings, categories and search; comics with their episodes, reactions and
comments; a reader that keeps your place as a vertical strip or page by page;
bookmarks and a reading history. In English, Simplified and Traditional
Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Only the reader's component; the stand-in stays out of the package.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};app;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MORVI_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shared libraries the executable links (Qt, QtKeychain, ICU, SQLite, OpenSSL...) become
# Depends through dpkg-shlibdeps, with the versions the build saw.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see, because the app loads it at run time rather than linking it:
# Qt's QML modules the app's QML imports (QtQuick, Controls and Templates, Layouts, Window, Shapes,
# Dialogs and the folder model its own file chooser needs where the desktop has no native one
# (Qt.labs.folderlistmodel), QtQml.Models, QtMultimedia, Qt5Compat.GraphicalEffects; WorkerScript comes with QtQuick),
# Qt's SVG image plugin the bundled symbols go through (the linker drops libqt6svg6 from the
# executable when no SVG class is called directly), and the fonts the typography names (Inter
# for Latin text, Noto Sans CJK for Chinese in the reader's script). The SVG plugin is in
# libqt6svg6 on Debian 12 and in a package of its own (qt6-svg-plugins) on Debian 13, so the
# package that holds it on the building system is named.
set(morvi_svg_plugin_package libqt6svg6)
execute_process(COMMAND dpkg-query -S "*/qt6/plugins/imageformats/libqsvg.so"
  OUTPUT_VARIABLE morvi_svg_plugin_owner RESULT_VARIABLE morvi_svg_plugin_found ERROR_QUIET)
if(morvi_svg_plugin_found EQUAL 0 AND morvi_svg_plugin_owner MATCHES "^([a-z0-9][a-z0-9.+-]*)[:,]")
  set(morvi_svg_plugin_package ${CMAKE_MATCH_1})
endif()
set(MORVI_RUNTIME_DEPENDS
  qml6-module-qtquick
  qml6-module-qtquick-controls
  qml6-module-qtquick-templates
  qml6-module-qtquick-layouts
  qml6-module-qtquick-window
  qml6-module-qtquick-shapes
  qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel
  qml6-module-qtqml-models
  qml6-module-qtqml-workerscript
  qml6-module-qtmultimedia
  qml6-module-qt5compat-graphicaleffects
  ${morvi_svg_plugin_package}
  fonts-inter
  fonts-noto-cjk)
list(JOIN MORVI_RUNTIME_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# The sessions live in the desktop's secret store, and the appearance comes from its settings
# portal; either may be someone else's (KWallet, another portal), so neither is a must.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, xdg-desktop-portal, qt6-wayland")
include(CPack)
