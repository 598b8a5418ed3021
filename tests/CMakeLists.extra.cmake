# Control dialog tests (tests/platform_dialog_*.cpp): the generated resources, the resource
# script reader and the icon art; the build tool and windres are run as programs.
if(TARGET platform_tests AND TARGET cinderwick_resources)
  find_program(CINDER_WINDRES_PROGRAM i686-w64-mingw32-windres)
  if(NOT CINDER_WINDRES_PROGRAM)
    set(CINDER_WINDRES_PROGRAM "")
  endif()
  target_link_libraries(platform_tests PRIVATE cinderwick_resources cinderwick_rc_script cinderwick_icon_art)
  add_dependencies(platform_tests rc_to_data)
  target_compile_definitions(platform_tests PRIVATE
    CINDER_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    CINDER_RC_TO_DATA="$<TARGET_FILE:rc_to_data>"
    CINDER_WINDRES="${CINDER_WINDRES_PROGRAM}")
endif()

# The window's pixels read back from a real X server (tools/run-tests.sh starts an Xvfb when
# there is no display); it fails without one.
if(NOT WIN32 AND TARGET cinderwick_core)
  find_package(X11 REQUIRED)
  add_executable(x11_tests ${CMAKE_CURRENT_SOURCE_DIR}/x11/window_pixels_test.cpp)
  target_link_libraries(x11_tests PRIVATE cinderwick_core X11::X11 GTest::gtest cinderwick_test_main)
  gtest_discover_tests(x11_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=x11")
endif()

# Application shell tests: the window and dialog procedures everywhere (under Wine for the
# Windows build, over the real user32 and the resource section); start-up, whole drawn
# frames and the credit buttons on the portable layer, whose hooks they use.
if(TARGET cinderwick_app)
  set(APP_TESTS app_main_window_test.cpp app_control_dialog_test.cpp)
  if(WIN32)
    list(APPEND APP_TESTS app_display_windows.cpp)
  else()
    list(APPEND APP_TESTS app_display_portable.cpp app_startup_test.cpp app_credit_buttons_test.cpp)
  endif()
  list(TRANSFORM APP_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  cinder_test_binary(app_tests ${APP_TESTS})
  if(WIN32)
    target_link_libraries(app_tests PRIVATE cinderwick_app cinderwick_rc)
  else()
    target_link_libraries(app_tests PRIVATE cinderwick_app cinderwick_resources)
  endif()
endif()

# The headless renderer: its argument parsing in-process; the tool itself and the real
# program end to end as scripts (the program on an Xvfb of its own).
if(TARGET cinderwick_render_support)
  cinder_test_binary(tools_tests ${CMAKE_CURRENT_SOURCE_DIR}/tools_*.cpp)
  target_link_libraries(tools_tests PRIVATE cinderwick_render_support)
  add_test(NAME render_e2e COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/render_e2e.sh $<TARGET_FILE:cinderwick-render>)
  set_tests_properties(render_e2e PROPERTIES TIMEOUT 300)
endif()
if(TARGET cinderwick AND NOT WIN32)
  add_test(NAME program_e2e COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/program_e2e.sh $<TARGET_FILE:cinderwick>)
  set_tests_properties(program_e2e PROPERTIES TIMEOUT 180)
endif()
