# canvas.cmake -- the browser host's library and the page (build/web/), included by
# platform/CMakeLists.txt in the browser build (cmake/web.cmake).
#
# The page is the program's own main.cpp and libraries over the canvas host: the page, its
# script and its module (cinderwick.js, cinderwick.wasm) in build/web/. Its test build
# (build/web-test/) is the same page over the same host with the test hook's main instead
# of the users' one (tests/platform/portable/canvas/page/).
file(GLOB CANVAS_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(cinderwick_canvas_host STATIC ${CANVAS_HOST_SOURCES})
target_link_libraries(cinderwick_canvas_host PUBLIC cinderwick_platform_win32)

# The page goes to CINDER_WEB_PAGE_DIR (cmake/web.cmake: build/web), its test build beside it.
get_filename_component(CINDER_WEB_TEST_PAGE_DEFAULT ${CMAKE_BINARY_DIR}/../web-test ABSOLUTE)
set(CINDER_WEB_TEST_PAGE_DIR ${CINDER_WEB_TEST_PAGE_DEFAULT} CACHE PATH
    "Where the page's test build goes (make web: build/web-test)")
set(CANVAS_PAGE_FILES ${CMAKE_CURRENT_LIST_DIR}/page/index.html
    ${CMAKE_CURRENT_LIST_DIR}/page/cinderwick-page.js ${CMAKE_CURRENT_LIST_DIR}/page/cinderwick.css)

# The program's Sleep and empty message queue hand the browser its turns: ASYNCIFY unwinds
# the main loop's stack in emscripten_sleep and rewinds it after. Every way there (main,
# WinMain, the main loop, Sleep or the message calls, the host's waits) is a direct call, so
# indirect calls (window procedures, the frame's stages) are left uninstrumented: the
# frame runs at its own speed. Leaving main ends the runtime, which the page hears
# (Module.onExit) and says.
set(CANVAS_PAGE_LINK_OPTIONS -sENVIRONMENT=web -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1
    -sASYNCIFY_STACK_SIZE=65536
    -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=67108864)

function(cinder_canvas_page target folder)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME cinderwick SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${folder})
  target_link_options(${target} PRIVATE ${CANVAS_PAGE_LINK_OPTIONS})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CANVAS_PAGE_FILES} ${folder}
    COMMENT "The page's files into ${folder}")
endfunction()

add_executable(cinderwick_page ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_link_libraries(cinderwick_page PRIVATE cinderwick_app cinderwick_platform_main
  cinderwick_canvas_host)
cinder_canvas_page(cinderwick_page ${CINDER_WEB_PAGE_DIR})

add_executable(cinderwick_page_test ${CMAKE_SOURCE_DIR}/app/main.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/portable/canvas/page/page_hook_main.cpp)
target_link_libraries(cinderwick_page_test PRIVATE cinderwick_app cinderwick_program_module
  cinderwick_canvas_host)
cinder_canvas_page(cinderwick_page_test ${CINDER_WEB_TEST_PAGE_DIR})
