# Cross build for 64-bit Windows. The same sources as the 32-bit release;
# this build is the one the tests run, under wine64, through scripts/wine-run
# (this machine cannot run 32-bit programs).
#   cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DRAVELIN_MINGW_TRIPLE x86_64-w64-mingw32)
# The tests are built here, with GoogleTest: the posix thread model.
set(DRAVELIN_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# ctest (and test discovery) run the cross-built programs under wine64, in a
# Wine prefix private to this build directory whose windows share one virtual
# desktop (Wine draws the frames; no window manager is needed).
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run;--prefix=${CMAKE_BINARY_DIR}/wineprefix;--desktop=1280x1024")
