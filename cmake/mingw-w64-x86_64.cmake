# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix-threads compilers).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The programs run on this machine through Wine (CMAKE_CROSSCOMPILING_EMULATOR, set by the project).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LUMBREL_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${LUMBREL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMBREL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMBREL_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LUMBREL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
