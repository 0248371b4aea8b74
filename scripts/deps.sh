#!/bin/sh
# Installs the Debian packages named in the given lists that are not installed yet.
# Usage: scripts/deps.sh build|test|fuzz|run|bench|fuzzlibs ...
set -e
here=$(cd "$(dirname "$0")" && pwd)

# The fonts are in the build list because both the reader (run.sh) and the tests
# (test.sh) need them: DejaVu for Latin and Cyrillic, Lohit for Hindi and Tamil,
# WenQuanYi Micro Hei for Chinese, Japanese and Korean, Loma for Thai; the last three
# for texts in the encodings the reader offers. libfontconfig-dev: the language test
# asks fontconfig which fonts cover those scripts. libxcb1-dev: the process test watches
# a reader's window on a virtual display.
build_pkgs="cmake make g++ pkg-config qtbase5-dev qtbase5-dev-tools libpoppler-private-dev libdjvulibre-dev libtiff-dev libfontconfig-dev libxcb1-dev fonts-dejavu-core fonts-lohit-deva fonts-lohit-taml fonts-wqy-microhei fonts-tlwg-loma-ttf"
# The plain test suite: the tools that make its inputs, and a virtual display.
test_pkgs="qpdf djvulibre-bin libtiff-tools poppler-utils ghostscript imagemagick xvfb xauth xdotool"
# The fuzz and sanitizer passes of the full test run: clang with libFuzzer, and
# llvm-symbolizer (llvm-14) for names in sanitizer and fuzzer reports.
fuzz_pkgs="clang libclang-rt-14-dev llvm-14"
run_pkgs="libqt5gui5"
# The benchmarks (with the test list, whose tools make their inputs): the window under
# Xvfb (bench/startup, bench/view --look), the rivals, and the timing.
bench_pkgs="xvfb zathura zathura-pdf-poppler mupdf-tools evince time linux-perf python3 imagemagick strace"
# fuzz/build-libs.sh: sources of the three libraries and what they build with
fuzzlibs_pkgs="dpkg-dev autoconf automake libtool libfreetype-dev libfontconfig-dev libjpeg-dev libopenjp2-7-dev liblcms2-dev libpng-dev zlib1g-dev libzstd-dev liblzma-dev libwebp-dev libdeflate-dev libjbig-dev liblerc-dev"

want=""
for list in "$@"; do
    case "$list" in
        build) want="$want $build_pkgs" ;;
        test) want="$want $test_pkgs" ;;
        fuzz) want="$want $fuzz_pkgs" ;;
        run) want="$want $run_pkgs" ;;
        bench) want="$want $bench_pkgs" ;;
        fuzzlibs) want="$want $fuzzlibs_pkgs" ;;
        *) echo "deps.sh: unknown list $list" >&2; exit 2 ;;
    esac
done

missing=""
for p in $want; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

# What is recommended but not needed would more than double the download (a desktop's
# worth: an init system, GTK, graphics drivers).
install="apt-get install -y --no-install-recommends"
SUDO=""
if [ "$(id -u)" != 0 ]; then
    # sudo is used where it lets this user in: at once, or, at a terminal, once the
    # user has given a password it accepts.
    if command -v sudo >/dev/null 2>&1 &&
        { sudo -n true 2>/dev/null || { [ -t 0 ] && sudo -v; }; }; then
        SUDO=sudo
    else
        why="there is no sudo"
        command -v sudo >/dev/null 2>&1 && why="sudo does not let this user in"
        # A fresh machine has no package lists yet: install alone would not find them.
        echo "deps.sh: packages are missing and $why; install them as root: apt-get update && $install$missing" >&2
        exit 1
    fi
fi
echo "Installing:$missing"
$SUDO apt-get update -qq
# Through env: sudo clears the environment it is given.
$SUDO env DEBIAN_FRONTEND=noninteractive $install -qq $missing
