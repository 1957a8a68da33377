#!/usr/bin/env bash
# Drives the built lumiro-driver through its standard input and checks its
# lines and the files it leaves.
set -euo pipefail
driver="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
key='sk-or-v1-ENDTOENDSECRET0123456789abcdef'
out="$(printf '%s\n' \
  '{"invoke":"set_key","args":{"provider":"openrouter","key":"'"$key"'"}}' \
  '{"invoke":"save_settings","args":{"settings":{"redact":false}}}' \
  '{"invoke":"hide_me","window":"panel"}' |
  "$driver" --appdata "$dir")"
expected="$(printf '%s\n' \
  '{"reply":"sk-o…cdef"}' \
  '{"reply":null}' \
  '{"window":"panel","op":"hide"}' \
  '{"reply":null}')"
if [ "$out" != "$expected" ]; then
  printf 'unexpected output:\n%s\n' "$out" >&2
  exit 1
fi
if grep -q ENDTOENDSECRET "$dir/Lumiro/secrets-openrouter.bin"; then
  echo "the key file holds the key text" >&2
  exit 1
fi
grep -q '"redact": false,' "$dir/Lumiro/settings.json"
[ "$(stat -c %a "$dir/Lumiro")" = 700 ]
[ "$(stat -c %a "$dir/Lumiro/secrets-openrouter.bin")" = 600 ]
echo "end to end: ok"
