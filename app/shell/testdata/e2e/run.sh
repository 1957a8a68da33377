#!/usr/bin/env bash
# End-to-end test of the desktop program: Xvfb, openbox without key bindings
# and a private D-Bus session, all started here.
#   run.sh LUMIRO HELPER ARTIFACT_DIR EDITOR_APP
set -euo pipefail
if [ -z "${LUMIRO_E2E_SESSION:-}" ]; then
  export LUMIRO_E2E_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi
lumiro=$1 helper=$2 out=$3 editor_app=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

# until SECONDS COMMAND...: retries COMMAND every 0.1 s.
until_ok() {
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
window_id() { xdotool search --name "^$1\$" | head -n 1; }
visible_id() { xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
is_visible() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; }
is_hidden() { ! is_visible "$1"; }
non_blank() { [ "$(convert "$1" -format %k info:)" -gt 1 ]; }
# shot WINDOW FILE: the window's area of the screen, as the user sees it.
shot() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}

# GTK and WebKit keep their one-time allocations to the end of the process.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export G_MESSAGES_DEBUG=lumiro

fifo="$work/display"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 number <"$fifo" || fail "Xvfb did not start"
export DISPLAY=":$number"
openbox --config-file "$here/openbox-rc.xml" >"$work/openbox.log" 2>&1 &
pids+=($!)
until_ok 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

"$helper" watcher "$work/tray" &
pids+=($!)
# The user's application: a GTK window with a word selected in its entry.
"$editor_app" --title Editor --select 0 5 >"$work/editor.log" 2>&1 &
pids+=($!)
until_ok 10 window_id Editor || fail "no stand-in application window"
editor="$(window_id Editor)"

export APPDATA="$work/appdata"
mkdir -p "$APPDATA/Lumiro"
# A local provider needs no key, so nothing opens at start.
printf '{"provider": "ollama"}' >"$APPDATA/Lumiro/settings.json"

start_lumiro() {  # LOG
  : >"$work/tray"
  "$lumiro" >"$1" 2>&1 &
  app=$!
  until_ok 20 grep -q "page main loaded" "$1" || fail "the main page did not load"
  until_ok 10 test -s "$work/tray" || fail "no tray item registered"
  until_ok 10 grep -q "tray ready" "$1" || fail "the tray did not report ready"
}

quit_lumiro() {
  "$helper" click "$work/tray" "Quit Lumiro" || fail "could not click Quit Lumiro"
  local code=0
  wait "$app" || code=$?
  [ "$code" -eq 0 ] || fail "Lumiro ended with exit code $code after Quit Lumiro"
}

step "start: four hidden windows and a tray item"
start_lumiro "$out/lumiro.log"
for title in "Lumiro" "Lumiro Rewrite" "Ask Lumiro" "Clipboard"; do
  [ -n "$(window_id "$title")" ] || fail "no window $title"
  is_hidden "$title" || fail "$title is visible at start"
done
"$helper" menu "$work/tray" >"$work/menu"
grep -qx "Quit Lumiro" "$work/menu" || fail "tray menu lacks Quit Lumiro"
grep -qx "Rewrite selection   Alt+Space" "$work/menu" || fail "tray menu lacks the rewrite item"

for entry in "alt+space:Lumiro Rewrite:panel" "alt+shift+space:Ask Lumiro:ask" "ctrl+alt+v:Clipboard:clips"; do
  IFS=: read -r keys title name <<<"$entry"
  step "$keys shows $title next to the pointer; Escape hides it"
  xdotool windowactivate --sync "$editor"
  xdotool mousemove --sync 300 300
  xdotool key "$keys"
  until_ok 5 is_visible "$title" || fail "$keys did not show $title"
  id="$(visible_id "$title")"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  [ "$X" -eq 312 ] && [ "$Y" -eq 316 ] || fail "$title at ($X, $Y), not (312, 316)"
  sleep 0.5  # let the page paint
  shot "$id" "$out/$name.png"
  non_blank "$out/$name.png" || fail "screenshot of $title is blank"
  until_ok 5 sh -c "xdotool getactivewindow | grep -qx $id" || fail "$title did not take the focus"
  xdotool key Escape
  until_ok 5 is_hidden "$title" || fail "Escape did not hide $title"
done

step "the tray opens the main window; closing it only hides it"
"$helper" click "$work/tray" "Open Lumiro" || fail "could not click Open Lumiro"
until_ok 5 is_visible Lumiro || fail "Open Lumiro did not show the main window"
main="$(visible_id Lumiro)"
sleep 0.5
shot "$main" "$out/main.png"
non_blank "$out/main.png" || fail "screenshot of the main window is blank"
"$helper" close "$main"
until_ok 5 is_hidden Lumiro || fail "closing did not hide the main window"
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "Lumiro ended when its main window was closed"

step "startup figures"
{
  grep -o "tray ready after [0-9]* ms" "$out/lumiro.log" | head -n 1
  grep -o "page [a-z]* loaded after [0-9]* ms" "$out/lumiro.log" | head -n 1
  rss=$(ps -o rss= -p "$app" --ppid "$app" | awk '{s += $1} END {print s}')
  echo "resident memory with four windows: $((rss / 1024)) MiB (program and its web processes)"
} | tee "$out/startup.txt"

step "the tray's quit item ends the program with exit code 0"
quit_lumiro

step "a chord held by another program is reported in the main window"
"$helper" grab space alt >"$work/grab" &
pids+=($!)
until_ok 5 grep -q grabbed "$work/grab" || fail "could not hold Alt+Space"
start_lumiro "$out/lumiro-conflict.log"
"$helper" click "$work/tray" "Open Lumiro" || fail "could not click Open Lumiro"
until_ok 5 is_visible Lumiro || fail "Open Lumiro did not show the main window"
until_ok 10 sh -c "'$helper' text $app >'$out/main-text.txt'; grep -q 'Alt+Space' '$out/main-text.txt'" ||
  fail "the main window does not show the conflict (its texts: $out/main-text.txt)"
shot "$(visible_id Lumiro)" "$out/main-conflict.png"
quit_lumiro
echo "PASS"
