# Cross build for 32-bit Windows (the release Dravelin.exe) with Debian's
# mingw-w64 compilers (posix threading model: GoogleTest needs std::mutex),
# everything linked statically, so that the executables need only the
# system's DLLs.
#   cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
# DravelinFlags.cmake keys SSE2 arithmetic (-msse2 -mfpmath=sse) on this.
set(CMAKE_SYSTEM_PROCESSOR i686)

set(DRAVELIN_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${DRAVELIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DRAVELIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DRAVELIN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DRAVELIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
