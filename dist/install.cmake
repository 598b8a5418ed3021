# install.cmake -- what `make install` puts under the prefix: the program and the renderer,
# the menu entry, the theme's icons and the manual pages. Included by the top-level
# CMakeLists.txt on Linux; the Windows build is one file to copy and installs nothing.
include(GNUInstallDirs)

install(TARGETS cinderwick cinderwick-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/cinderwick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Drawn by make_icon at every size of the theme (tools/icon/CMakeLists.txt).
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/cinderwick.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/cinderwick-render.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
