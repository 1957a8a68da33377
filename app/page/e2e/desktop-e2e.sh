#!/usr/bin/env bash
# Runs the desktop tests on a display of their own: Xvfb, openbox with no
# key bindings, and a private D-Bus session (which starts the accessibility
# bus on demand). Usage: desktop-e2e.sh TEST_BINARY FIXTURE
set -euo pipefail
test_bin="$1"
fixture="$2"
for tool in Xvfb openbox dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "desktop-e2e: $tool is missing, skipping"; exit 77; }
done
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "desktop-e2e: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew></focus>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
XML
openbox --config-file "$work/rc.xml" 2>"$work/openbox.log" &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.05
done

export LUMIRO_FIXTURE="$fixture"
export HOME="$work"
export XDG_RUNTIME_DIR="$work"
unset NO_AT_BRIDGE
# GLib and libatspi keep caches for the life of the process; leak reports on
# them say nothing about this program.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
dbus-run-session -- "$test_bin"
