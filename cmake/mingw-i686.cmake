# mingw-i686.cmake -- cross toolchain for the 32-bit Windows build with Debian's mingw-w64
#
# The posix thread model, so that the C++ thread and mutex types exist; everything is
# linked statically so that the executables need no DLL beyond the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CINDER_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${CINDER_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CINDER_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${CINDER_MINGW_PREFIX}-windres)
set(CMAKE_AR ${CINDER_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${CINDER_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${CINDER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# add_test runs the cross-built executables through Wine with the build's private prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
