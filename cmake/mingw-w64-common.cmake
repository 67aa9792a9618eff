# The part of the mingw-w64 cross builds that both toolchain files share.
# The including file sets CMAKE_SYSTEM_PROCESSOR and DRAVELIN_MINGW_TRIPLE.
# Debian's posix threading model is used, because GoogleTest needs
# std::mutex; everything is linked statically, so that the executables need
# only the system's DLLs.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${DRAVELIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DRAVELIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DRAVELIN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DRAVELIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
