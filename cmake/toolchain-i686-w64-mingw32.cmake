# Cross build for 32-bit Windows: the release Dravelin.exe.
#   cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake

# DravelinFlags.cmake keys SSE2 arithmetic (-msse2 -mfpmath=sse) on this.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DRAVELIN_MINGW_TRIPLE i686-w64-mingw32)
# The release is built without the tests: the win32 thread model.
set(DRAVELIN_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
