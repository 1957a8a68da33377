#!/usr/bin/env bash
# lumiro --selftest on a private X display (every check passes) and with no
# display at all (the clipboard check fails, the exit code is 1).
set -euo pipefail
lumiro="$1"
with_display="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
export APPDATA="$dir/appdata"
export TMPDIR="$dir"

status=0
"$with_display" "$lumiro" --selftest "$dir/passed.txt" || status=$?
expected="$(printf 'ok   DPAPI encrypts and decrypts\nok   nothing is stored in plain text\nok   clipboard round trip\nok   clipboard history saves and finds\nALL PASSED\n_')"
if [ "$status" != 0 ] || [ "$(cat "$dir/passed.txt"; printf _)" != "$expected" ]; then
  printf 'with a display: exit %s, report:\n%s\n' "$status" "$(cat "$dir/passed.txt" 2>/dev/null)" >&2
  exit 1
fi

status=0
env -u DISPLAY "$lumiro" --selftest "$dir/failed.txt" || status=$?
expected="$(printf 'ok   DPAPI encrypts and decrypts\nok   nothing is stored in plain text\nFAIL clipboard round trip\nok   clipboard history saves and finds\nFAILED\n_')"
if [ "$status" != 1 ] || [ "$(cat "$dir/failed.txt"; printf _)" != "$expected" ]; then
  printf 'without a display: exit %s, report:\n%s\n' "$status" "$(cat "$dir/failed.txt" 2>/dev/null)" >&2
  exit 1
fi
[ ! -e "$dir/lumiro-selftest.bin" ]
[ "$(stat -c %a "$APPDATA/Lumiro/clips.sqlite")" = 600 ]
[ "$(sqlite3 "$APPDATA/Lumiro/clips.sqlite" 'SELECT count(*) FROM clips')" = 0 ]
echo "self-test: ok"
