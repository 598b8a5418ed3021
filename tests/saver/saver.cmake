# saver.cmake -- the screensaver's tests: its settings on both systems; on Linux its command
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
  # Under the real xscreensaver daemon, as an unprivileged user.
  add_test(NAME saver_xscreensaver_e2e
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/saver/saver_xscreensaver_e2e.sh $<TARGET_FILE:cinderwick-saver>
            $<TARGET_FILE:saver_window_probe>)
  set_tests_properties(saver_xscreensaver_e2e PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
else()
  cinder_test_binary(saver_tests SOURCES ${SAVER_TESTS} LINKS cinderwick_saver)
endif()
