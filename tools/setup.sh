#!/usr/bin/env bash
# Prepares a Debian 12 machine (as root) to build and test tovrin: the apt
# packages, then libcurl, jsoncpp and GoogleTest cross-built from Debian's own
# source packages into a cache outside the clone. Safe to run again: every step
# that is already done is skipped.
#
#   TOVRIN_DEPS   cache folder (default ~/.cache/tovrin-deps)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
deps=${TOVRIN_DEPS:-${HOME:-/root}/.cache/tovrin-deps}
jobs=$(nproc 2>/dev/null || echo 2)

step() { printf '==> setup: %s\n' "$*"; }
fail() { printf 'setup: FAILED: %s\n' "$*" >&2; exit 1; }

packages=(
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
  libz-mingw-w64-dev wine64 xvfb x11-apps cmake ninja-build python3 dpkg-dev
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
)

# --- apt packages -----------------------------------------------------------
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
apt_updated=0
if ((${#missing[@]})); then
  [ "$(id -u)" = 0 ] || fail "packages missing (${missing[*]}); run this script as root"
  step "apt-get update"
  apt-get update -qq || fail "apt-get update"
  apt_updated=1
  step "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    >/dev/null || fail "apt-get install ${missing[*]}"
else
  step "apt packages present"
fi

# --- source entries ---------------------------------------------------------
# apt-get source needs deb-src entries. Add the type to the machine's own
# entries rather than naming any mirror here.
enable_sources() {
  local changed=0 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    if grep -qE '^Types:[[:space:]]*deb[[:space:]]*$' "$f"; then
      sed -i -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/' "$f"
      changed=1
    fi
  done
  f=/etc/apt/sources.list
  if [ -f "$f" ] && grep -qE '^deb[[:space:]]' "$f" && ! grep -qE '^deb-src[[:space:]]' "$f"; then
    grep -E '^deb[[:space:]]' "$f" | sed -E 's/^deb([[:space:]])/deb-src\1/' >>"$f"
    changed=1
  fi
  echo $changed
}

src_version() { # newest source version apt knows for a source package
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n1
}

need_source_lists() {
  [ -n "$(src_version curl)" ] && [ -n "$(src_version libjsoncpp)" ] && [ -n "$(src_version googletest)" ]
}

if ! need_source_lists; then
  [ "$(id -u)" = 0 ] || fail "apt has no source entries; run this script as root"
  step "enabling deb-src entries"
  changed=$(enable_sources)
  if [ "$changed" = 1 ] || [ "$apt_updated" = 0 ]; then
    step "apt-get update (sources)"
    apt-get update -qq || fail "apt-get update"
  fi
  need_source_lists || fail "apt still lists no source packages for curl, libjsoncpp, googletest"
fi

# --- dependencies from Debian's source packages ------------------------------
fetch_source() { # pkg version -> prints the unpacked folder
  local pkg=$1 ver=$2
  local dir="$deps/src/$pkg-$ver"
  if [ ! -f "$dir/.unpacked" ]; then
    step "apt-get source $pkg=$ver" >&2
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq "$pkg=$ver" >/dev/null 2>"$dir/apt-source.log") ||
      fail "apt-get source $pkg=$ver (see $dir/apt-source.log)"
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
}

# cmake_build pkg version target source-dir cmake-args...
cmake_build() {
  local pkg=$1 ver=$2 target=$3 src=$4; shift 4
  local prefix="$deps/$target/$pkg-$ver"
  if [ -f "$prefix/.done" ]; then
    step "$pkg $ver for $target cached"
    return
  fi
  step "building $pkg $ver for $target"
  local bdir="$deps/build/$target/$pkg-$ver"
  rm -rf "$bdir" "$prefix" && mkdir -p "$bdir"
  if ! cmake -S "$src" -B "$bdir" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-$target.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DBUILD_SHARED_LIBS=OFF "$@" >"$bdir/configure.log" 2>&1; then
    tail -n 30 "$bdir/configure.log" >&2
    fail "configuring $pkg for $target (log: $bdir/configure.log)"
  fi
  if ! cmake --build "$bdir" -j "$jobs" >"$bdir/build.log" 2>&1 ||
     ! cmake --install "$bdir" >>"$bdir/build.log" 2>&1; then
    tail -n 30 "$bdir/build.log" >&2
    fail "building $pkg for $target (log: $bdir/build.log)"
  fi
  touch "$prefix/.done"
  rm -rf "$bdir"
}

curl_ver=$(src_version curl)
json_ver=$(src_version libjsoncpp)
gtest_ver=$(src_version googletest)

curl_args=(
  -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DBUILD_LIBCURL_DOCS=OFF
  -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF
  -DCURL_USE_GSSAPI=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF
  -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBRTMP=OFF
  -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DHTTP_ONLY=ON -DENABLE_UNIX_SOCKETS=OFF
  -DCURL_CA_PATH=none -DCURL_CA_BUNDLE=none
)
json_args=(
  -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF
  -DJSONCPP_WITH_CMAKE_PACKAGE=ON -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF
)
gtest_args=(-Dgtest_disable_pthreads=OFF -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON)

curl_src=$(fetch_source curl "$curl_ver")
json_src=$(fetch_source libjsoncpp "$json_ver")
gtest_src=$(fetch_source googletest "$gtest_ver")

for target in i686 x86_64; do
  cmake_build curl "$curl_ver" "$target" "$curl_src" "${curl_args[@]}"
  cmake_build jsoncpp "$json_ver" "$target" "$json_src" "${json_args[@]}"
done
cmake_build googletest "$gtest_ver" x86_64 "$gtest_src" "${gtest_args[@]}"

# The build reads the chosen prefixes from here.
mkdir -p "$deps"
cat >"$deps/versions.cmake.tmp" <<EOF
set(TOVRIN_CURL_VERSION "$curl_ver")
set(TOVRIN_JSONCPP_VERSION "$json_ver")
set(TOVRIN_GTEST_VERSION "$gtest_ver")
EOF
mv "$deps/versions.cmake.tmp" "$deps/versions.cmake"
step "done (cache: $deps)"
