#!/usr/bin/env bash
# Builds rostrix.exe, 64-bit and 32-bit, with MinGW-w64 and runs the
# black-box suites against it under Wine, in Wine prefixes of its own that
# are removed at the end. Needs g++-mingw-w64-x86-64-posix,
# g++-mingw-w64-i686-posix, wine and wine64. The 32-bit rostrix.exe is run
# only where a 32-bit Wine is installed.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d /tmp/rostrix-wine.XXXXXX)
chmod 711 "$work"
export WINEDEBUG=-all
export WINEPREFIX=$work/prefix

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
  if [ ${#unprivileged[@]} -gt 0 ]; then
    "${unprivileged[@]}" wineserver -k || true
  fi
  rm -rf "$work"
}
trap finish EXIT

# One server for the whole run, and the prefix made before the first test.
mkdir "$WINEPREFIX"
wineserver -p
wineboot --init >/dev/null 2>&1
if [ ${#unprivileged[@]} -gt 0 ]; then
  "${unprivileged[@]}" wineserver -p
  "${unprivileged[@]}" wineboot --init >/dev/null 2>&1
fi

cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64
ctest --preset windows-x64

cmake --preset windows-x86 >/dev/null
cmake --build --preset windows-x86
# Without a 32-bit Wine, wine starts the 32-bit program and ends silently.
if wine build-windows-x86/rostrix.exe -O </dev/null 2>/dev/null |
    grep -q '^Rostrix (-O)'; then
  ctest --preset windows-x86
else
  echo "No 32-bit Wine here: the 32-bit rostrix.exe is built but not run."
fi
