#!/bin/sh
# run.sh without a display stops before installing or building and says in one line what
# is needed, and how to get xvfb-run where it is missing. deps.sh as a user without root
# installs through sudo, unattended, where sudo lets the user in; where there is no sudo
# or it refuses the user, it says the packages must be installed as root, in a command
# that works on a fresh machine (package lists first) and installs nothing the packages
# only recommend. test.sh --quick asks for no package that only the full run uses.
# Usage: tst_scripts.sh SOURCE_DIR
src=${1:?usage: $0 SOURCE_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A copy of the scripts whose tree holds nothing to build, and tools that record a call.
mkdir -p "$tmp/tree/scripts" "$tmp/bin"
cp "$src/scripts/run.sh" "$src/scripts/deps.sh" "$src/scripts/build.sh" "$src/scripts/test.sh" \
    "$tmp/tree/scripts/"
for tool in cmake apt-get dpkg-query sudo; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\nexit 1\n' "$tool" "$tmp" >"$tmp/bin/$tool"
    chmod +x "$tmp/bin/$tool"
done

# Only the tools run.sh needs before it stops, and xvfb-run where the case has it.
mkdir "$tmp/base" "$tmp/xvfb"
for tool in sh dirname; do ln -s "$(command -v $tool)" "$tmp/base/$tool"; done
printf '#!/bin/sh\nexit 0\n' >"$tmp/xvfb/xvfb-run"
chmod +x "$tmp/xvfb/xvfb-run"

# case: PATH of the case, whether the line tells how to get xvfb-run
for case in "$tmp/bin:$tmp/base:$tmp/xvfb no" "$tmp/bin:$tmp/base yes"; do
    path=${case% *}
    tells=${case##* }
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$path" \
        sh "$tmp/tree/scripts/run.sh" book.pdf >"$tmp/out" 2>&1
    status=$?
    [ "$status" -ne 0 ] || fail "run.sh without a display exited 0"
    [ "$(wc -l <"$tmp/out")" -eq 1 ] || fail "run.sh printed $(wc -l <"$tmp/out") lines: $(cat "$tmp/out")"
    grep -q "xvfb-run -s '-screen 0 480x854x24' .*run.sh book.pdf" "$tmp/out" ||
        fail "run.sh does not give the xvfb-run line: $(cat "$tmp/out")"
    grep -q "desktop session" "$tmp/out" || fail "run.sh does not name a desktop session: $(cat "$tmp/out")"
    if [ "$tells" = yes ]; then
        grep -q "apt-get update && apt-get install -y --no-install-recommends xvfb xauth" "$tmp/out" ||
            fail "run.sh without xvfb-run does not say how to get it: $(cat "$tmp/out")"
    else
        grep -q "apt-get" "$tmp/out" && fail "run.sh with xvfb-run says to install it: $(cat "$tmp/out")"
    fi
    [ ! -e "$tmp/calls" ] || fail "run.sh went on to: $(cat "$tmp/calls")"
    [ ! -e "$tmp/tree/build" ] || fail "run.sh started a build"
done

# The scripts as a user: every package reads as missing. Run as root (as on CI), they
# run as a user without rights; the fake tools record their calls in the folder, which
# that user may write.
rm -f "$tmp/calls" "$tmp/bin/sudo"
user=""
if [ "$(id -u)" = 0 ]; then
    user="$(command -v setpriv) --reuid=65534 --regid=65534 --clear-groups"
    chmod 0777 "$tmp"
fi
mkdir "$tmp/nosudo" "$tmp/sudo"
for tool in sh dirname grep id env; do ln -s "$(command -v $tool)" "$tmp/nosudo/$tool"; done
printf '#!/bin/sh\nexit 0\n' >"$tmp/nosudo/true"
chmod +x "$tmp/nosudo/true"
# A sudo that, as the real one, refuses a user who is not let in or has no password at
# hand, or lets the user in and hands the command a cleared environment; an apt-get
# that records how it was asked to work.
{
    echo '#!/bin/sh'
    echo "echo \"sudo \$*\" >>\"$tmp/calls\""
    echo '[ "$STUB_SUDO" = lets-in ] || { echo "sudo: a password is required" >&2; exit 1; }'
    echo '[ "$1" = -n ] && shift'
    echo 'exec env -i PATH="$PATH" "$@"'
} >"$tmp/sudo/sudo"
printf '#!/bin/sh\necho "apt-get $* ($DEBIAN_FRONTEND)" >>"%s/calls"\n' "$tmp" >"$tmp/sudo/apt-get"
chmod +x "$tmp/sudo/sudo" "$tmp/sudo/apt-get"

# Runs a script as that user, with no terminal to give a password at; the first
# argument is the sudo there is: none, refuses or lets-in.
as_user() {
    sudo=$1
    shift
    rm -f "$tmp/calls"
    path="$tmp/sudo:$tmp/bin:$tmp/nosudo"
    [ "$sudo" = none ] && path="$tmp/bin:$tmp/nosudo"
    STUB_SUDO=$sudo PATH="$path" $user sh "$@" </dev/null >"$tmp/out" 2>&1
}

for sudo in none refuses; do
    as_user $sudo "$tmp/tree/scripts/deps.sh" run
    status=$?
    [ "$status" -ne 0 ] || fail "deps.sh (sudo: $sudo) without root exited 0"
    grep -q "install them as root: " "$tmp/out" ||
        fail "deps.sh (sudo: $sudo) does not say to install as root: $(cat "$tmp/out")"
    grep -q "libqt5gui5" "$tmp/out" || fail "deps.sh (sudo: $sudo) does not name the packages: $(cat "$tmp/out")"
    grep -q "not found" "$tmp/out" && fail "deps.sh (sudo: $sudo) ran a missing command: $(cat "$tmp/out")"
    grep -q "apt-get" "$tmp/calls" 2>/dev/null &&
        fail "deps.sh (sudo: $sudo) ran apt-get without root: $(cat "$tmp/calls")"

    # The command it prints, run by root on a fresh machine: the package lists come
    # first, then the install of every missing package, unasked, without what the
    # packages only recommend.
    command=$(sed -n 's/.*install them as root: //p' "$tmp/out")
    [ -n "$command" ] || fail "deps.sh (sudo: $sudo) prints no command: $(cat "$tmp/out")"
    rm -f "$tmp/calls"
    env -u DEBIAN_FRONTEND PATH="$tmp/sudo:$PATH" sh -c "$command" </dev/null ||
        fail "the printed command fails: $command"
    printf 'apt-get update ()\napt-get install -y --no-install-recommends libqt5gui5 ()\n' >"$tmp/expected"
    cmp -s "$tmp/calls" "$tmp/expected" || fail "the printed command runs: $(cat "$tmp/calls" 2>/dev/null)"
done
grep -q "there is no sudo" "$tmp/out" && fail "deps.sh says there is no sudo where sudo refuses the user"

# Where sudo lets the user in, the install goes through it, unattended.
as_user lets-in "$tmp/tree/scripts/deps.sh" run
printf 'apt-get update -qq ()\napt-get install -y --no-install-recommends -qq libqt5gui5 (noninteractive)\n' \
    >"$tmp/expected"
grep "^apt-get" "$tmp/calls" 2>/dev/null | cmp -s - "$tmp/expected" ||
    fail "deps.sh through sudo runs: $(cat "$tmp/calls" 2>/dev/null) $(cat "$tmp/out")"

# test.sh as that user stops at the packages, before any build; only the full run asks
# for the compilers and tools of the fuzz and sanitizer passes.
# case: the argument (- for none), whether the packages asked for include clang
for case in "--quick no" "- yes"; do
    argument=${case% *}
    [ "$argument" = - ] && argument=""
    as_user none "$tmp/tree/scripts/test.sh" $argument
    status=$?
    [ "$status" -ne 0 ] || fail "test.sh $argument without the packages exited 0"
    grep -q "install them as root: .* qpdf" "$tmp/out" ||
        fail "test.sh $argument does not ask for the test packages: $(cat "$tmp/out")"
    if [ "${case##* }" = yes ]; then
        grep -q "install them as root: .* clang" "$tmp/out" || fail "test.sh does not ask for clang: $(cat "$tmp/out")"
    else
        grep -q "clang\|llvm" "$tmp/out" && fail "test.sh --quick asks for clang or LLVM: $(cat "$tmp/out")"
    fi
    grep -q "^cmake" "$tmp/calls" 2>/dev/null && fail "test.sh $argument went on to build"
done

[ "$failed" -eq 0 ] && echo "PASS: tst_scripts"
exit "$failed"
