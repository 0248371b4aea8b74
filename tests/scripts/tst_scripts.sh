#!/bin/sh
# run.sh without a display stops before installing or building and says in one line what
# is needed; deps.sh as a user without root or sudo says the packages must be installed
# as root and names them.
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

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$tmp/bin:$PATH" \
    sh "$tmp/tree/scripts/run.sh" book.pdf >"$tmp/out" 2>&1
status=$?
[ "$status" -ne 0 ] || fail "run.sh without a display exited 0"
[ "$(wc -l <"$tmp/out")" -eq 1 ] || fail "run.sh printed $(wc -l <"$tmp/out") lines: $(cat "$tmp/out")"
grep -q "xvfb-run" "$tmp/out" || fail "run.sh does not name xvfb-run: $(cat "$tmp/out")"
grep -q "desktop session" "$tmp/out" || fail "run.sh does not name a desktop session: $(cat "$tmp/out")"
[ ! -e "$tmp/calls" ] || fail "run.sh went on to: $(cat "$tmp/calls")"
[ ! -e "$tmp/tree/build" ] || fail "run.sh started a build"

# deps.sh as a user: every package reads as missing, and there is no sudo.
rm -f "$tmp/calls" "$tmp/bin/sudo"
printf '#!/bin/sh\necho 1000\n' >"$tmp/bin/id"
chmod +x "$tmp/bin/id"
mkdir "$tmp/nosudo"
for tool in sh dirname grep; do ln -s "$(command -v $tool)" "$tmp/nosudo/$tool"; done
PATH="$tmp/bin:$tmp/nosudo" sh "$tmp/tree/scripts/deps.sh" run >"$tmp/out" 2>&1
status=$?
[ "$status" -ne 0 ] || fail "deps.sh without root or sudo exited 0"
grep -q "as root" "$tmp/out" || fail "deps.sh does not say to install as root: $(cat "$tmp/out")"
grep -q "libqt5gui5" "$tmp/out" || fail "deps.sh does not name the packages: $(cat "$tmp/out")"
grep -q "not found" "$tmp/out" && fail "deps.sh ran a missing command: $(cat "$tmp/out")"
grep -q "apt-get" "$tmp/calls" 2>/dev/null && fail "deps.sh ran apt-get without root"

[ "$failed" -eq 0 ] && echo "PASS: tst_scripts"
exit "$failed"
