# The portable control dialog's dependencies, included by platform/CMakeLists.txt: Dear
# ImGui with its SDL platform and SDL_Renderer backends (Debian ships the backends as
# sources only), and the program's resources as data.
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
set(CINDER_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends)
add_library(cinderwick_imgui_backends STATIC
  ${CINDER_IMGUI_BACKENDS}/imgui_impl_sdl.cpp
  ${CINDER_IMGUI_BACKENDS}/imgui_impl_sdlrenderer.cpp)
target_include_directories(cinderwick_imgui_backends PRIVATE /usr/include/imgui/backends)
target_link_libraries(cinderwick_imgui_backends PUBLIC PkgConfig::IMGUI SDL2::SDL2)
target_link_libraries(cinderwick_platform PUBLIC cinderwick_imgui_backends cinderwick_resources)
