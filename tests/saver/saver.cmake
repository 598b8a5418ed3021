# saver.cmake -- the screensaver's tests: its settings on both systems; on Windows, under Wine,
# its command line, /s, /c and the preview; on Linux its command
# line, the saver drawing into a window of another process and under xscreensaver (included by tests/CMakeLists.txt).
set(SAVER_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/saver/saver_settings_test.cpp)
if(NOT WIN32)
  list(APPEND SAVER_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/saver/saver_options_test.cpp)
  cinder_test_binary(saver_tests SOURCES ${SAVER_TESTS} LINKS cinderwick_saver_options)
  add_executable(saver_window_probe ${CMAKE_CURRENT_SOURCE_DIR}/saver/saver_window_probe.cpp)
  target_link_libraries(saver_window_probe PRIVATE X11::X11)
  add_test(NAME saver_window_e2e
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/saver/saver_window_e2e.sh $<TARGET_FILE:cinderwick-saver>
            $<TARGET_FILE:saver_window_probe>)
  set_tests_properties(saver_window_e2e PROPERTIES TIMEOUT 120)
  # --version names the project's version.
  add_test(NAME saver_version COMMAND cinderwick-saver --version)
  string(REPLACE "." "\\." saver_version_pattern "${CINDER_SAVER_VERSION}")
  set_tests_properties(saver_version PROPERTIES PASS_REGULAR_EXPRESSION "^cinderwick-saver ${saver_version_pattern}\n$")
  # Under the real xscreensaver daemon, as an unprivileged user.
  add_test(NAME saver_xscreensaver_e2e
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/saver/saver_xscreensaver_e2e.sh $<TARGET_FILE:cinderwick-saver>
            $<TARGET_FILE:saver_window_probe>)
  set_tests_properties(saver_xscreensaver_e2e PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
else()
  # The command line's forms, in the settings' binary; the saver itself under Wine, on an
  # Xvfb of each run's own: /s, /c and a bad argument (scr_wine.sh, with the screen tool of
  # tests/e2e-wine), and the preview in a stand-in parent window (preview_wine.sh).
  list(APPEND SAVER_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/saver/saver_command_test.cpp
    ${CMAKE_SOURCE_DIR}/saver/saver_command.cpp)
  cinder_test_binary(saver_tests SOURCES ${SAVER_TESTS} LINKS cinderwick_saver)
  add_executable(preview_parent ${CMAKE_CURRENT_SOURCE_DIR}/saver/preview_parent.cpp)
  add_test(NAME cinderwick_scr_wine
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/saver/scr_wine.sh $<TARGET_FILE:cinderwick_scr>
            ${CMAKE_CURRENT_BINARY_DIR}/e2e-wine/x_screen ${CINDER_WINEPREFIX}
            ${CMAKE_CURRENT_BINARY_DIR}/saver/scr)
  add_test(NAME cinderwick_scr_preview_wine
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/saver/preview_wine.sh $<TARGET_FILE:cinderwick_scr>
            $<TARGET_FILE:preview_parent> ${CINDER_WINEPREFIX} ${CMAKE_CURRENT_BINARY_DIR}/saver/preview)
  set_tests_properties(cinderwick_scr_wine cinderwick_scr_preview_wine PROPERTIES
    FIXTURES_REQUIRED wine_prefix TIMEOUT 240)
endif()
