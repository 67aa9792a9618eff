# Shared helpers for the project's scripts. Source it from the repository's
# root; do not run it.

# ensure_packages PKG...: installs the Debian packages that are not installed
# yet. Prints nothing when all are there.
ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "error: packages missing (${missing[*]}) and not running as root" >&2
      return 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    "${missing[@]}" >/dev/null
}

# The packages that the native build (program, tests, benchmarks) needs.
DRAVELIN_NATIVE_PACKAGES=(
  cmake ninja-build g++ nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev libabsl-dev tzdata
  qt6-base-dev qt6-qpa-plugins fonts-dejavu-core
)
# The packages that building and testing everything needs.
DRAVELIN_BUILD_PACKAGES=(
  "${DRAVELIN_NATIVE_PACKAGES[@]}"
  clang libclang-rt-14-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 fonts-wine xvfb xauth python3-pefile desktop-file-utils
)
# The packages that the web page's build and tests need (web/prepare): the
# page's tests drive Debian's Chromium.
DRAVELIN_WEB_PACKAGES=(emscripten chromium nodejs nlohmann-json3-dev fonts-dejavu-core)
# The packages that making and testing the downloads needs (scripts/package,
# scripts/test-package).
DRAVELIN_PACKAGE_PACKAGES=(
  dpkg-dev lintian desktop-file-utils msitools wixl zip unzip
)

# configure_build DIR [CMAKE ARGS...]: configures DIR with Ninja, or
# configures it again with these arguments.
configure_build() {
  local dir=$1
  shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  else
    cmake "$dir" "$@" >/dev/null
  fi
}

# configure_cross DIR ARCH [CMAKE ARGS...]: configure_build for the mingw-w64
# cross build to ARCH (i686, x86_64). The toolchain file counts only when a
# build directory is first configured.
configure_cross() {
  local dir=$1 arch=$2
  shift 2
  [ -f "$dir/CMakeCache.txt" ] || set -- -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$arch-w64-mingw32.cmake" "$@"
  configure_build "$dir" "$@"
}

# build DIR [TARGETS...]: builds quietly into DIR/build.log; shows the log
# only on failure.
build() {
  local dir=$1
  shift
  if ! cmake --build "$dir" -j "$(nproc)" ${1:+--target "$@"} >"$dir/build.log" 2>&1; then
    cat "$dir/build.log" >&2
    return 1
  fi
}

# The native build, with the desktop program, the tests and the benchmarks:
# scripts/test's, which scripts/run and scripts/screenshot-qt use as well
# (DRAVELIN_BUILD_DIR names another).
native_dir=${DRAVELIN_BUILD_DIR:-build/native}

# build_native [TARGETS...]: installs what the native build needs, then
# configures and builds it.
build_native() {
  ensure_packages "${DRAVELIN_NATIVE_PACKAGES[@]}"
  configure_build "$native_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVELIN_QT=ON -DDRAVELIN_BENCH=ON
  build "$native_dir" "$@"
}

# The Release build (CMake's release settings, -O3) with the tests, without
# the desktop program, the benchmarks and the fuzzers: scripts/test builds
# it because some of the compiler's warnings, errors here, come only from
# its highest optimisation level.
release_dir=build/release

# build_release [TARGETS...]: installs what it needs, then configures and
# builds it.
build_release() {
  ensure_packages "${DRAVELIN_NATIVE_PACKAGES[@]}"
  configure_build "$release_dir" -DCMAKE_BUILD_TYPE=Release -DDRAVELIN_TESTS=ON -DDRAVELIN_QT=OFF \
    -DDRAVELIN_BENCH=OFF -DDRAVELIN_FUZZ=OFF
  build "$release_dir" "$@"
}

# project_version DIR: prints the CMake project version of the build DIR.
project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# The release build of the Windows program: 32-bit, without the tests.
win32_dir=build/win32

# build_win32 [TARGETS...]: configures and builds it.
build_win32() {
  configure_cross "$win32_dir" i686 -DCMAKE_BUILD_TYPE=Release -DDRAVELIN_TESTS=OFF
  build "$win32_dir" "$@"
}

# The targets that `cmake --install "$native_dir"` installs: scripts/run
# builds them all, so that the README's install command works after it.
DRAVELIN_INSTALL_TARGETS=(dravelin dravelin-cli dravelin_icons)

# check_install DIR: installs the build DIR into a temporary prefix and checks
# what it put there: the programs run, every icon is there and the desktop
# entry passes desktop-file-validate.
check_install() {
  local prefix status=0 file
  prefix=$(mktemp -d)
  if ! cmake --install "$1" --prefix "$prefix" >"$1/install.log" 2>&1; then
    cat "$1/install.log" >&2
    rm -rf "$prefix"
    return 1
  fi
  for file in bin/dravelin bin/dravelin-cli share/applications/dravelin.desktop \
    share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/dravelin.png; do
    [ -f "$prefix/$file" ] || {
      echo "error: the install lacks $file" >&2
      status=1
    }
  done
  desktop-file-validate "$prefix/share/applications/dravelin.desktop" || status=1
  "$prefix/bin/dravelin" --version >/dev/null || status=1
  "$prefix/bin/dravelin-cli" size --bitrate 512 --channels 4 --days 30 | grep -q '632.813  GB' ||
    status=1
  [ $status -eq 0 ] && echo "installed and checked: $(cd "$prefix" && find . -type f | wc -l) files"
  rm -rf "$prefix"
  return $status
}

# The 64-bit Windows build: the one that runs under wine64, with the tests.
win64_dir=build/win64

# build_win64 [TARGETS...]: configures and builds it.
build_win64() {
  configure_cross "$win64_dir" x86_64 -DCMAKE_BUILD_TYPE=RelWithDebInfo
  build "$win64_dir" "$@"
}

# run_ctest DIR [CTEST ARGS...]: runs the tests of DIR (those that the
# arguments select, e.g. -R REGEX) into DIR/ctest.log; prints the summary,
# or on a failure the failing tests' output.
run_ctest() {
  local dir=$1 log=$1/ctest.log
  shift
  if ! ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600 "$@" >"$log" 2>&1; then
    tail -n 300 "$log" >&2
    return 1
  fi
  grep -E 'tests passed|Total Test time' "$log"
}

# wine_tool NAME: prints the path of Wine's 64-bit NAME (wine, wineserver);
# fails when there is none.
wine_tool() {
  local candidate
  for candidate in "$(command -v "${1}64" || true)" "/usr/lib/wine/${1}64" "$(command -v "$1" || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

# run_in_display SECONDS WxH: runs this script again, as `SCRIPT --in-display`,
# on a private Xvfb display of WxH pixels, 24 bits deep, for at most SECONDS.
run_in_display() {
  timeout "$1" xvfb-run -a -s "-screen 0 ${2}x24 -nolisten tcp" "$0" --in-display
}

# wine_session PREFIX: points the Wine programs that this script starts at
# the Wine prefix PREFIX, with Wine's messages off, and ends the prefix's
# Wine server, and every program in it, when the script exits (and now, with
# stop_wineserver).
wine_session() {
  export WINEPREFIX WINEDEBUG=-all
  WINEPREFIX=$(realpath -m "$1")
  wineserver=$(wine_tool wineserver)
  trap stop_wineserver EXIT
}
stop_wineserver() { timeout 30 "$wineserver" -k >/dev/null 2>&1 || true; }
