#!/bin/sh
# Builds poppler, DjVuLibre and libtiff from Debian's source packages with the fuzz
# targets' own instrumentation (libFuzzer coverage, AddressSanitizer, UndefinedBehavior-
# Sanitizer) into WORK/prefix, then the fuzz targets linked against them into WORK/build.
# Only the libraries are built: no frontends, utilities, tests or documentation.
# Usage: fuzz/build-libs.sh [WORK]     (default WORK: build-fuzzlibs in the source tree)
# Needs root for apt (source lines and build dependencies); JOBS sets the parallel jobs (4).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "${1:-$root/build-fuzzlibs}" && cd "${1:-$root/build-fuzzlibs}" && pwd)
jobs=${JOBS:-4}
prefix=$work/prefix
src=$work/src
mkdir -p "$prefix" "$src"

"$root/scripts/deps.sh" build test fuzz fuzzlibs

# apt-get source needs source lines; the stock Debian 12 image has none.
if ! apt-cache showsrc poppler 2>/dev/null | grep -q '^Package:'; then
    cat >/etc/apt/sources.list.d/debian-src.sources <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    apt-get update -qq
fi

# Unpacks source package $1 (with Debian's patches) into $src/$1 and prints its folder.
# Prefers the version of the installed binary package $2, then the newest one the
# mirrors still serve.
fetch() {
    if [ ! -f "$src/$1/.done" ]; then
        rm -rf "$src/$1" && mkdir -p "$src/$1"
        installed=$(dpkg-query -W -f='${Version}' "$2" 2>/dev/null || true)
        for v in $installed $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -rV); do
            if (cd "$src/$1" && apt-get source -qq "$1=$v" >/dev/null 2>&1); then
                echo "$v" >"$src/$1/.done"
                break
            fi
        done
        [ -f "$src/$1/.done" ] || { echo "build-libs.sh: cannot fetch the source of $1" >&2; exit 1; }
    fi
    find "$src/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# Undefined behaviour in the libraries is reported but not fatal: their decoders shift
# negative values all the time (DjVuLibre's wavelets on every seed), and stopping there
# would keep such inputs out of the corpus and the code behind them unexplored.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -O1 -gline-tables-only"
export CC=clang CXX=clang++ CFLAGS="$flags" CXXFLAGS="$flags" LDFLAGS="-fsanitize=address,undefined"
# Programs the builds run (configure checks) would otherwise fail on their leaks.
export ASAN_OPTIONS=detect_leaks=0
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig

libcmake() {
    cmake -S "$1" -B "$2" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="" "$@" >/dev/null
    cmake --build "$2" -j"$jobs" >/dev/null
    cmake --install "$2" >/dev/null
}

if [ ! -f "$prefix/lib/pkgconfig/libtiff-4.pc" ]; then
    echo "== libtiff"
    dir=$(fetch tiff libtiff6)
    libcmake "$dir" "$work/tiff-build" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF \
        -Dtiff-docs=OFF -Dcxx=OFF
fi

if [ ! -f "$prefix/lib/pkgconfig/ddjvuapi.pc" ]; then
    echo "== DjVuLibre"
    dir=$(fetch djvulibre libdjvulibre21)
    (cd "$dir" && [ -x configure ] || ./autogen.sh --no-configure >/dev/null 2>&1 || autoreconf -fi >/dev/null)
    mkdir -p "$work/djvulibre-build"
    (cd "$work/djvulibre-build" && "$dir/configure" --prefix="$prefix" --disable-xmltools \
        --disable-desktopfiles --disable-static >/dev/null \
        && make -C libdjvu -j"$jobs" >/dev/null && make -C libdjvu install >/dev/null)
fi

if [ ! -f "$prefix/lib/pkgconfig/poppler.pc" ]; then
    echo "== poppler"
    dir=$(fetch poppler libpoppler126)
    # Its CMake sets the compile flags itself, dropping CFLAGS and CXXFLAGS: put ours in
    # the ones for its build type.
    sed -i "s/^\( *set(CMAKE_C\(XX\)\?_FLAGS_RELWITHDEBINFO\) .*/\1 \"$flags\")/" "$dir/cmake/modules/PopplerMacros.cmake"
    libcmake "$dir" "$work/poppler-build" -DENABLE_UNSTABLE_API_ABI_HEADERS=ON \
        -DENABLE_UTILS=OFF -DENABLE_CPP=OFF -DENABLE_GLIB=OFF -DENABLE_GOBJECT_INTROSPECTION=OFF \
        -DENABLE_QT5=OFF -DENABLE_QT6=OFF -DBUILD_GTK_TESTS=OFF -DBUILD_QT5_TESTS=OFF \
        -DBUILD_QT6_TESTS=OFF -DBUILD_CPP_TESTS=OFF -DBUILD_MANUAL_TESTS=OFF -DENABLE_BOOST=OFF \
        -DENABLE_LIBCURL=OFF -DENABLE_NSS3=OFF -DENABLE_GPGME=OFF -DENABLE_LIBTIFF=OFF \
        -DRUN_GPERF_IF_PRESENT=OFF
fi

echo "== fuzz targets"
unset CC CFLAGS CXXFLAGS LDFLAGS
cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBVR_FUZZ=ON \
    -DBVR_FUZZ_LIBS="$prefix" -DBVR_TESTS=OFF -DBVR_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$work/build" -j"$jobs" --target fuzzers
echo "Fuzz targets in $work/build/fuzz (run them with fuzz/run.sh)"
