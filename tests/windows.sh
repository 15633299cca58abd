#!/usr/bin/env bash
# Builds rostrix.exe, 64-bit and 32-bit, with MinGW-w64 and runs the
# black-box suites against both under Wine, in Wine prefixes of its own that
# are removed at the end, and the test of each release zip (tests/
# test_release.py). Needs g++-mingw-w64-x86-64-posix,
# g++-mingw-w64-i686-posix, wine, wine64, zip, icoutils (wrestool) and, for
# the 32-bit program, the 32-bit Wine (wine32:i386). Under CI (CI=true) a rostrix.exe that does not
# start is a failure; elsewhere a 32-bit one that does not start is built but
# not run, and the script says so.
#
# What keeps the Wine runs reliable:
# - One persistent server per prefix for the whole run (wineserver -p):
#   otherwise every run of the program starts a server and stops it again.
# - Each prefix initialised (wineboot --init) before the first test, so that
#   no test creates one, or races with its creation.
# - Fresh prefixes, made after every Wine install: a prefix made before the
#   32-bit Wine was installed cannot start 32-bit programs afterwards.
# - Whether a rostrix.exe starts is read from its output in a file. A pipe
#   into grep -q raced: grep could exit first, the program's last write
#   failed, and the 32-bit suites were skipped although they could run.
# - The unprivileged user has a prefix of its own and runs a copy of the
#   program it can read (tests/harness.py); a program Wine cannot open
#   fails with c0000135.
set -euo pipefail
cd "$(dirname "$0")/.."

ci=false
if [ "${CI:-}" = true ]; then
  ci=true
fi

work=$(mktemp -d /tmp/rostrix-wine.XXXXXX)
chmod 711 "$work"
export WINEDEBUG=-all
export WINEPREFIX=$work/prefix
# The code pages the name tests (tests/test_names.py) expect: Wine takes them
# from the locale, and C.UTF-8, which every Debian system has, gives the
# ANSI code page 1252, the console code page 437 and file names in UTF-8 on
# the Unix side. A locale that is not installed would leave Wine unable to
# tell the Unix side's encoding.
export LC_ALL=C.UTF-8

# Runs a command as the unprivileged user the tests use, in its own prefix.
unprivileged=()
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  mkdir "$work/nobody"
  chown 65534:65534 "$work/nobody"
  unprivileged=(setpriv --reuid=65534 --regid=65534 --clear-groups
                env HOME="$work/nobody" WINEPREFIX="$work/nobody")
  export ROSTRIX_UNPRIVILEGED_WINEPREFIX=$work/nobody
fi

finish() {
  wineserver -k || true
  wineserver -w || true
  if [ ${#unprivileged[@]} -gt 0 ]; then
    "${unprivileged[@]}" wineserver -k || true
    "${unprivileged[@]}" wineserver -w || true
  fi
  rm -rf "$work"
}
trap finish EXIT

mkdir "$WINEPREFIX"
wineserver -p
wineboot --init >"$work/wineboot.log" 2>&1 || cat "$work/wineboot.log"
if [ ${#unprivileged[@]} -gt 0 ]; then
  "${unprivileged[@]}" wineserver -p
  "${unprivileged[@]}" wineboot --init >"$work/wineboot.log" 2>&1 ||
    cat "$work/wineboot.log"
fi

# Succeeds when `exe` starts and prints its usage lines, for root and for
# the unprivileged user; otherwise prints what Wine said.
starts() {
  local exe=$1 probe=$work/probe.exe
  cp "$exe" "$probe"
  chmod 755 "$probe"
  local -a users=("root")
  if [ ${#unprivileged[@]} -gt 0 ]; then
    users+=("unprivileged")
  fi
  local user
  for user in "${users[@]}"; do
    local -a as=()
    if [ "$user" = unprivileged ]; then
      as=("${unprivileged[@]}")
    fi
    "${as[@]}" wine "$probe" -O </dev/null >"$work/probe.out" \
      2>"$work/probe.err" || true
    if ! head -n 1 "$work/probe.out" | grep -q '^Rostrix (-O)'; then
      echo "$exe does not start under Wine for $user:"
      cat "$work/probe.err"
      return 1
    fi
  done
}

# Tells, from the test log, how many tests each suite ran and skipped, and
# what became of the tests of a full disk.
summary() {
  local log=$1/Testing/Temporary/LastTest.log
  awk '/^[0-9]+\/[0-9]+ Testing: / { suite = $3 }
       /^Ran [0-9]+ tests? in / { ran = $2 }
       /^(OK|FAILED)/ { print "  " suite ": " ran " tests, " $0 }' "$log"
  grep -E '^test_(small_file_system|block_cut_short)' "$log" |
    sed 's/ (test_errors[^)]*)//; s/^/  /'
}

# With mounting allowed, the tmpfs test of a full disk must really run.
mount_works=false
mkdir "$work/mount"
if mount -t tmpfs -o size=4k rostrix-probe "$work/mount" 2>"$work/mount.err"
then
  umount "$work/mount"
  mount_works=true
  echo "Mounting a tmpfs works here: the tmpfs full-disk test runs."
else
  echo "Mounting a tmpfs is not allowed here ($(cat "$work/mount.err")):" \
       "the tmpfs full-disk test is skipped."
fi

failed=0
for arch in x64 x86; do
  preset=windows-$arch
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  if ! starts "build-$preset/rostrix.exe"; then
    if [ "$arch" = x64 ] || $ci; then
      exit 1
    fi
    echo "No 32-bit Wine here: the 32-bit rostrix.exe is built but not run."
    continue
  fi
  ctest --preset "$preset" || failed=1
  echo "== rostrix.exe ($arch) under Wine:"
  summary "build-$preset"
  if $mount_works && ! grep -qE '^test_small_file_system .* ok$' \
      "build-$preset/Testing/Temporary/LastTest.log"; then
    echo "The tmpfs full-disk test did not run for the $arch rostrix.exe."
    failed=1
  fi
done
exit $failed
