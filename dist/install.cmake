# install.cmake -- what `make install` puts under the prefix: the program and the renderer,
# the menu entry, the theme's icons, the manual pages and the AppStream metadata. Included
# by the top-level CMakeLists.txt on Linux; the Windows build is one file to copy and
# installs nothing.
include(GNUInstallDirs)

# The program is a game: a Debian package puts it in /usr/games (CINDER_INSTALL_GAMESDIR=games).
set(CINDER_INSTALL_GAMESDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Where the program goes, under the prefix")
install(TARGETS cinderwick RUNTIME DESTINATION ${CINDER_INSTALL_GAMESDIR})
install(TARGETS cinderwick-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/cinderwick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Drawn by make_icon at every size of the theme (tools/icon/CMakeLists.txt).
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/cinderwick.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/cinderwick-render.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# What software centres show of the program (AppStream).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/org.example.cinderwick.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The screensaver's files (dist/saver/).
include(${CMAKE_CURRENT_LIST_DIR}/saver/install.cmake)
