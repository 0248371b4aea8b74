#!/bin/sh
# run.sh without a display stops before installing or building and says in one line what
# is needed, and how to get xvfb-run where it is missing; deps.sh as a user without root
# or sudo says the packages must be installed as root, in a command that works on a fresh
# machine (package lists first).
# Usage: tst_scripts.sh SOURCE_DIR
src=${1:?usage: $0 SOURCE_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A copy of the scripts whose tree holds nothing to build, and tools that record a call.
mkdir -p "$tmp/tree/scripts" "$tmp/bin"
cp "$src/scripts/run.sh" "$src/scripts/deps.sh" "$src/scripts/build.sh" "$tmp/tree/scripts/"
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
        grep -q "apt-get update && apt-get install xvfb xauth" "$tmp/out" ||
            fail "run.sh without xvfb-run does not say how to get it: $(cat "$tmp/out")"
    else
        grep -q "apt-get" "$tmp/out" && fail "run.sh with xvfb-run says to install it: $(cat "$tmp/out")"
    fi
    [ ! -e "$tmp/calls" ] || fail "run.sh went on to: $(cat "$tmp/calls")"
    [ ! -e "$tmp/tree/build" ] || fail "run.sh started a build"
done

# deps.sh as a user: every package reads as missing, and there is no sudo.
# Run as root (as on CI), the script runs as a user without rights; the fake tools
# record their calls in the folder, which that user may write.
rm -f "$tmp/calls" "$tmp/bin/sudo"
user=""
if [ "$(id -u)" = 0 ]; then
    user="$(command -v setpriv) --reuid=65534 --regid=65534 --clear-groups"
    chmod 0777 "$tmp"
fi
mkdir "$tmp/nosudo"
for tool in sh dirname grep id; do ln -s "$(command -v $tool)" "$tmp/nosudo/$tool"; done
PATH="$tmp/bin:$tmp/nosudo" $user sh "$tmp/tree/scripts/deps.sh" run >"$tmp/out" 2>&1
status=$?
[ "$status" -ne 0 ] || fail "deps.sh without root or sudo exited 0"
grep -q "as root" "$tmp/out" || fail "deps.sh does not say to install as root: $(cat "$tmp/out")"
grep -q "libqt5gui5" "$tmp/out" || fail "deps.sh does not name the packages: $(cat "$tmp/out")"
grep -q "not found" "$tmp/out" && fail "deps.sh ran a missing command: $(cat "$tmp/out")"
grep -q "apt-get" "$tmp/calls" 2>/dev/null && fail "deps.sh ran apt-get without root"

# The command it prints, run by root on a fresh machine: the package lists come
# first, then the install of every missing package.
command=$(sed -n 's/.*as root: //p' "$tmp/out")
[ -n "$command" ] || fail "deps.sh prints no command: $(cat "$tmp/out")"
rm -f "$tmp/calls"
printf '#!/bin/sh\necho "apt-get $*" >>"%s/calls"\n' "$tmp" >"$tmp/bin/apt-get"
PATH="$tmp/bin:$PATH" sh -c "$command" || fail "the printed command fails: $command"
printf 'apt-get update\napt-get install libqt5gui5\n' >"$tmp/expected"
cmp -s "$tmp/calls" "$tmp/expected" || fail "the printed command runs: $(cat "$tmp/calls" 2>/dev/null)"

[ "$failed" -eq 0 ] && echo "PASS: tst_scripts"
exit "$failed"
