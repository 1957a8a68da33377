#!/usr/bin/env bash
# The vault's master key in the Secret Service: run inside a private D-Bus
# session with its own keyring; exits 77 (skipped) without the tools.
set -euo pipefail
driver="$1"
command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null || exit 77
if [ -z "${LUMIRO_IN_SESSION:-}" ]; then
  export LUMIRO_IN_SESSION=1
  exec dbus-run-session -- "$0" "$@" 2> >(grep -v 'fd limit' >&2)
fi
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
export HOME="$dir/home"
mkdir -p "$HOME"
printf 'test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
fail() { echo "$1" >&2; exit 1; }
status='{"invoke":"key_status","args":{"provider":"gemini"}}'
set_key='{"invoke":"set_key","args":{"provider":"gemini","key":"AIzaSECRETSERVICE0123456789xyz"}}'

[ "$(printf '%s\n' "$set_key" | "$driver" --appdata "$dir/a")" = '{"reply":"AIza…9xyz"}' ] || fail "set_key"
[ ! -e "$dir/a/Lumiro/vault" ] || fail "the key went to a file although the keyring was open"
[ "$(printf '%s\n' "$status" | "$driver" --appdata "$dir/a")" = '{"reply":"AIza…9xyz"}' ] || fail "key lost across starts"

# Locked: nothing decrypts, nothing new is encrypted, and no second key appears.
dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
  org.freedesktop.Secret.Service.LockService >/dev/null
before="$(sha256sum "$dir/a/Lumiro/secrets-gemini.bin")"
out="$(printf '%s\n' "$status" "$set_key" | timeout 20 "$driver" --appdata "$dir/a")"
[ "$out" = "$(printf '%s\n' '{"reply":null}' '{"error":"This computer could not encrypt this."}')" ] || fail "locked: $out"
[ ! -e "$dir/a/Lumiro/vault" ] || fail "a second key was made beside the locked one"
[ "$before" = "$(sha256sum "$dir/a/Lumiro/secrets-gemini.bin")" ] || fail "the stored key was touched"
echo "secret service: ok"
