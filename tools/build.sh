#!/usr/bin/env bash
# Sets the machine up if needed and builds tovrin: build/i686 (the 32-bit
# release) and build/x86_64 (the same program plus the tests, which run here).
#
#   tools/build.sh [i686] [x86_64]     (both when none is named)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOVRIN_BUILD:-$repo/build}
# The same cache folder as setup.sh, handed to CMake explicitly.
export TOVRIN_DEPS=${TOVRIN_DEPS:-${HOME:-/root}/.cache/tovrin-deps}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(i686 x86_64)

bash "$repo/tools/setup.sh"

for target in "${targets[@]}"; do
  case "$target" in
    i686) extra=() ;;
    x86_64) extra=(-DTOVRIN_BUILD_TESTS=ON -DTOVRIN_I686_EXE="$build/i686/tovrin.exe") ;;
    *) echo "build: unknown target '$target' (i686 or x86_64)" >&2; exit 2 ;;
  esac
  if [ ! -f "$build/$target/build.ninja" ]; then
    echo "==> build: configuring $target"
    cmake -S "$repo" -B "$build/$target" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-$target.cmake" -DCMAKE_BUILD_TYPE=Release \
      -DTOVRIN_DEPS="$TOVRIN_DEPS" "${extra[@]}" >/dev/null
  fi
  echo "==> build: building $target"
  cmake --build "$build/$target"
done
