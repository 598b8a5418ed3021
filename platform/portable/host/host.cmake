# The portable host's dependencies, included by platform/CMakeLists.txt: Dear ImGui with
# its SDL platform and SDL_Renderer backends, and X11. Debian's libimgui-dev builds the
# library but ships the backends as sources only, among its examples; their headers are
# installed beside the library's.
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMGUI IMPORTED_TARGET imgui)
if(NOT IMGUI_FOUND)
  message(FATAL_ERROR "Dear ImGui is missing (no pkg-config module imgui): install Debian's "
    "libimgui-dev package (tools/install-deps.sh does).")
endif()

set(CINDER_IMGUI_BACKEND_NAMES imgui_impl_sdl imgui_impl_sdlrenderer)
find_path(CINDER_IMGUI_BACKENDS_DIR imgui_impl_sdlrenderer.cpp
  PATHS ${IMGUI_PREFIX}/share/doc/libimgui-dev/examples/backends
        /usr/share/doc/libimgui-dev/examples/backends
  NO_DEFAULT_PATH
  DOC "Folder of Dear ImGui's SDL2 and SDL_Renderer backend sources (Debian: libimgui-dev)")
find_path(CINDER_IMGUI_BACKEND_HEADERS imgui_impl_sdlrenderer.h
  PATHS ${IMGUI_INCLUDE_DIRS}
  PATH_SUFFIXES backends
  NO_DEFAULT_PATH
  DOC "Folder of Dear ImGui's backend headers (Debian: libimgui-dev)")
# Each file is looked up in the folder found or given, so that a folder set by hand that
# lacks one stops here too, not in the middle of the build.
set(backend_sources "")
foreach(backend IN LISTS CINDER_IMGUI_BACKEND_NAMES)
  foreach(kind cpp h)
    if(kind STREQUAL "cpp")
      set(folder CINDER_IMGUI_BACKENDS_DIR)
    else()
      set(folder CINDER_IMGUI_BACKEND_HEADERS)
    endif()
    find_file(backend_${backend}_${kind} ${backend}.${kind} PATHS ${${folder}} NO_DEFAULT_PATH NO_CACHE)
    if(NOT backend_${backend}_${kind})
      message(FATAL_ERROR "Dear ImGui's backend file ${backend}.${kind} is not in ${folder} "
        "(${${folder}}). Debian's libimgui-dev package ships the backends' sources in "
        "/usr/share/doc/libimgui-dev/examples/backends and their headers in "
        "/usr/include/imgui/backends: install it (tools/install-deps.sh does), or point "
        "${folder} at the folder that holds ${backend}.${kind}.")
    endif()
  endforeach()
  list(APPEND backend_sources ${backend_${backend}_cpp})
endforeach()

add_library(cinderwick_imgui_backends STATIC ${backend_sources})
target_include_directories(cinderwick_imgui_backends PRIVATE ${CINDER_IMGUI_BACKEND_HEADERS})
target_link_libraries(cinderwick_imgui_backends PUBLIC PkgConfig::IMGUI SDL2::SDL2)
target_link_libraries(cinderwick_desktop_host PUBLIC cinderwick_imgui_backends)

# The layer restacks its owned windows and reads the screen's DPI setting through Xlib
# (window_surface.cpp, dialog_scale.cpp): SDL has no call for either. In full screen it
# hands frames to the X server through shared memory of its own (x11_hand_over.cpp, MIT-SHM
# from libXext).
find_package(X11 REQUIRED)
if(NOT TARGET X11::Xext)
  message(FATAL_ERROR "libXext is missing: install Debian's libxext-dev package (tools/install-deps.sh does).")
endif()
target_link_libraries(cinderwick_desktop_host PUBLIC X11::X11 X11::Xext)
