# web.cmake -- the browser build's flags (Debian's emscripten, configured with emcmake)
#
# Included by the top CMakeLists.txt when the toolchain is emscripten's; it sets CINDER_WEB,
# which the folders read to leave out what the browser has not (SDL, X11, Dear ImGui, the
# x86-only kernels) and to add what only it has (the canvas host and the page).
set(CINDER_WEB ON)

# wasm SIMD, with SSE2's intrinsics mapped onto it: the SSE2 burn kernel runs on it. The
# dispatch sees the SSE2 level (platform/cpu_cap.cpp); AVX2 and AVX-512 do not exist here.
add_compile_options(-msimd128 -msse2)
# The AVX2 and AVX-512 burn kernels are x86's: left out of the core's libraries (burn.cpp
# names them only where CINDER_X86_KERNELS is 1).
set(CINDER_LEFT_OUT_SOURCES sim/stages/burn_avx2.cpp sim/stages/burn_avx512.cpp)
# One thread: the page runs on a plain static host, which sends no cross-origin isolation,
# so there is no shared memory for workers.
#
# IS_INTRESOURCE takes every pointer below 64 KiB for a resource number, as on Windows;
# wasm's static data would start at 1024, so class names and titles would be taken for ids.
add_link_options(-sGLOBAL_BASE=65536 -sALLOW_MEMORY_GROWTH=1)
# Emscripten's optimiser runs through node at each link and needs Debian's acorn
# (node-acorn), which a node other than Debian's finds only through NODE_PATH.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# A program run by node (the resource-script reader during the build, the renderer in the
# tests and the benchmark): the real filesystem, and the module compiled before main runs,
# since Node 20's fetch cannot load a file path as the loader asks it to.
set(CINDER_WEB_NODE_LINK_OPTIONS -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0
    -sEXIT_RUNTIME=1)
function(cinder_node_program target)
  target_link_options(${target} PRIVATE ${CINDER_WEB_NODE_LINK_OPTIONS})
endfunction()

# The browser host and the page: the canvas host's folder brings its own CMake file, which
# platform/CMakeLists.txt includes; it adds the host's library and the page's target, whose
# files (the page, its script and its module) go to CINDER_WEB_PAGE_DIR, build/web beside
# the tree. Without it the tree builds the libraries and the node programs only.
set(CINDER_CANVAS_HOST_CMAKE ${CMAKE_SOURCE_DIR}/platform/portable/canvas/canvas.cmake)
get_filename_component(CINDER_WEB_PAGE_DEFAULT ${CMAKE_BINARY_DIR}/../web ABSOLUTE)
set(CINDER_WEB_PAGE_DIR ${CINDER_WEB_PAGE_DEFAULT} CACHE PATH "Where the page's files go (make web: build/web)")
