# The part of the mingw-w64 cross builds that both toolchain files share.
# The including file sets CMAKE_SYSTEM_PROCESSOR, DRAVELIN_MINGW_TRIPLE and
# DRAVELIN_MINGW_THREADS, the thread model of Debian's compilers: posix where
# the tests are built (GoogleTest needs std::mutex), win32 for the release,
# which then links no threading library. Everything is linked statically, so
# that the executables need only the system's DLLs.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${DRAVELIN_MINGW_TRIPLE}-gcc-${DRAVELIN_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${DRAVELIN_MINGW_TRIPLE}-g++-${DRAVELIN_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${DRAVELIN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DRAVELIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
