# dist/saver/install.cmake -- what `make install` puts under the prefix for the screensaver:
# the program where xscreensaver looks for its programs, its settings description, its entry
# for screensaver managers and its manual page. Included by dist/install.cmake.
install(TARGETS cinderwick-saver RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/cinderwick-saver.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
# The entry names the installed program by its whole path: libexec is on no one's PATH.
set(CINDER_SAVER_PATH ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver/cinderwick-saver)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cinderwick-saver.desktop.in ${CMAKE_BINARY_DIR}/cinderwick-saver.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cinderwick-saver.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/cinderwick-saver.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
