# Where an installed Korvex lives (FHS): the programs in bin/, the data they read in
# share/korvex (the programs look there when they stand in an installed bin/), the
# desktop entries, the project file type and the icons in the desktop's own folders.
# `cpack -G DEB` builds a Debian package of the same tree.
include(GNUInstallDirs)

set(KORVEX_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/korvex)

install(TARGETS korvex-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(KORVEX_BUILD_GUI)
  install(TARGETS korvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Supplied data, folders keeping their names: Language/, Data/, help/, desktop/, icons/.
install(DIRECTORY data/Language DESTINATION ${KORVEX_SHARE_DIR} PATTERN source EXCLUDE)
install(DIRECTORY data/Data data/help data/desktop DESTINATION ${KORVEX_SHARE_DIR})
install(DIRECTORY data/icons DESTINATION ${KORVEX_SHARE_DIR} PATTERN "*.py" EXCLUDE)
install(FILES data/menu.htm data/history_eng.txt data/history_ru.txt DESTINATION ${KORVEX_SHARE_DIR})
install(PROGRAMS data/hhc DESTINATION ${KORVEX_SHARE_DIR})

# The command line's manual page and its bash completion.
install(FILES docs/man/korvex-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES scripts/completion/korvex-cli.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME korvex-cli)

# The desktop's menu entry, the korvex: address handler, the .kxp type and the icons.
install(FILES data/desktop/korvex.desktop data/desktop/korvex-url-handler.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/desktop/korvex.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES data/icons/korvex.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/${size}x${size}/korvex.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# --- Debian package ---------------------------------------------------------------------
set(CPACK_PACKAGE_NAME korvex)
set(CPACK_PACKAGE_VENDOR "Korvex developers")
set(CPACK_PACKAGE_CONTACT "Korvex developers <korvex@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Website downloader: copies web sites to the disk for offline browsing")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (found by dpkg-shlibdeps), plus what they run or read
# at run time: Qt's translations, the desktop helpers and the CHM compiler.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, qt6-qpa-plugins, shared-mime-info, desktop-file-utils, xdg-utils")
# The browser tab's engine runs its pages in a helper program the libraries do not name.
if(KORVEX_WEBENGINE)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libqt6webenginecore6-bin")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fp-utils, network-manager")
include(CPack)
