#!/usr/bin/env bash
# End-to-end test of the desktop program: Xvfb, openbox without key bindings
# and a private D-Bus session, all started here.
#   run.sh LUMIRO HELPER ARTIFACT_DIR EDITOR_APP FAKE_PROVIDER
set -euo pipefail
if [ -z "${LUMIRO_E2E_SESSION:-}" ]; then
  export LUMIRO_E2E_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi
lumiro=$1 helper=$2 out=$3 editor_app=$4 fake_provider=$5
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
step() { echo "-- $(date +%T) $*"; }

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
# pointer_to X Y: xdotool's --sync waits for a motion, which never comes
# when the pointer is there already.
pointer_to() {
  xdotool mousemove "$1" "$2"
  until_ok 5 sh -c "xdotool getmouselocation | grep -q '^x:$1 y:$2 '" || fail "the pointer did not move to ($1, $2)"
}
# chord_in_editor KEYS TITLE: presses KEYS over the stand-in application with
# the pointer at (300, 300); prints the id of the window TITLE it shows.
chord_in_editor() {
  xdotool windowactivate --sync "$editor"
  pointer_to 300 300
  xdotool key "$1"
  until_ok 15 is_visible "$2" || fail "$1 did not show $2"
  visible_id "$2"
}
# painted WINDOW FILE: a screenshot of the window that is not one flat colour.
painted() { shot "$1" "$2" && non_blank "$2"; }

# GTK and WebKit keep their one-time allocations to the end of the process.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export G_MESSAGES_DEBUG=lumiro

fifo="$work/display"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 number <"$fifo" || fail "Xvfb did not start"
export DISPLAY=":$number"
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
for attempt in 1 2; do
  openbox --config-file "$here/openbox-rc.xml" >>"$out/openbox.log" 2>&1 &
  pids+=($!)
  until_ok 10 wm_ready && break
  kill "${pids[-1]}" 2>/dev/null || true
done
wm_ready || fail "openbox did not start (see $out/openbox.log)"

# The accessibility bus, through which the main window's text is read.
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
until_ok 10 gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.a11y.Bus.GetAddress || fail "no accessibility bus"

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
  until_ok 20 test -s "$work/tray" || fail "no tray item registered"
  until_ok 10 grep -q "tray ready" "$1" || fail "the tray did not report ready"
}

quit_lumiro() {
  # The click's own reply may be lost when the program ends at once.
  for _ in $(seq 20); do
    "$helper" click "$work/tray" "Quit Lumiro" >/dev/null 2>&1 && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.5
  done
  until_ok 15 sh -c "! kill -0 $app" || fail "Lumiro did not end after Quit Lumiro"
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

# Each window twice: a window shown again must still hide on Escape.
for entry in "alt+space:Lumiro Rewrite:panel" "alt+shift+space:Ask Lumiro:ask" "ctrl+alt+v:Clipboard:clips" \
  "alt+space:Lumiro Rewrite:panel-again" "alt+shift+space:Ask Lumiro:ask-again" "ctrl+alt+v:Clipboard:clips-again"; do
  IFS=: read -r keys title name <<<"$entry"
  step "$keys shows $title next to the pointer; Escape hides it"
  id="$(chord_in_editor "$keys" "$title")"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  [ "$X" -eq 312 ] && [ "$Y" -eq 316 ] || fail "$title at ($X, $Y), not (312, 316)"
  until_ok 10 painted "$id" "$out/$name.png" || fail "screenshot of $title is blank"
  until_ok 15 sh -c "xdotool getactivewindow | grep -qx $id" || fail "$title did not take the focus"
  xdotool key Escape
  until_ok 5 is_hidden "$title" || fail "Escape did not hide $title"
done

step "a rewrite streams into the panel and ends with its changes marked"
# The local provider's own port: nothing else runs beside this test.
"$fake_provider" --port 11434 --answer "Hello there, my good and patient friend." --gap-ms 400 \
  --log "$work/requests.log" >"$work/fake.out" 2>&1 &
pids+=($!)
until_ok 10 grep -q "listening" "$work/fake.out" || fail "the fake provider did not start: $(cat "$work/fake.out")"
panel="$(chord_in_editor alt+space "Lumiro Rewrite")"
# texts FILE: every text the program's windows show now.
texts() { "$helper" text "$app" >"$1"; }
streaming() { texts "$work/texts" && grep -q "Hello there" "$work/texts" && ! grep -q "friend\." "$work/texts"; }
until_ok 30 streaming || fail "no part of the answer was shown while it streamed (texts: $work/texts)"
cp "$work/texts" "$out/panel-streaming.txt"
shot "$panel" "$out/panel-streaming.png"
finished() { texts "$work/texts" && grep -q "patient friend\." "$work/texts" && grep -q "Edits" "$work/texts"; }
until_ok 30 finished || fail "the answer did not end with its tiles (texts: $work/texts)"
cp "$work/texts" "$out/panel-diff.txt"
# The marked changes keep the removed word beside the new text.
grep -q "hello" "$out/panel-diff.txt" || fail "the final diff does not show the removed word"
until_ok 10 painted "$panel" "$out/panel-diff.png" || fail "screenshot of the panel is blank"
grep -q '"path":"/v1/chat/completions"' "$work/requests.log" || fail "no chat request reached the provider"
grep '"path":"/v1/chat/completions"' "$work/requests.log" | tail -n 1 | grep -q "hello" ||
  fail "the captured text was not sent to the provider"
xdotool key Escape
until_ok 5 is_hidden "Lumiro Rewrite" || fail "Escape did not hide the panel"

step "the same selection again: the cached answer is drawn, not a loading bar"
requests=$(grep -c '"path":"/v1/chat/completions"' "$work/requests.log")
panel="$(chord_in_editor alt+space "Lumiro Rewrite")"
cached() { finished && grep -qx "cached" "$work/texts"; }
until_ok 10 cached || fail "the cached answer was not drawn (texts: $work/texts)"
[ "$(grep -c '"path":"/v1/chat/completions"' "$work/requests.log")" -eq "$requests" ] ||
  fail "the same selection was sent to the provider again"

step "a floating window is dragged by its head"
sleep 0.5
xdotool mousemove --sync 540 336 mousedown 1
sleep 0.5  # the page asks the shell to start the move
for step in 1 2 3 4 5; do xdotool mousemove --sync $((540 + step * 30)) $((336 + step * 20)); sleep 0.1; done
xdotool mouseup 1
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$panel")"
[ "$X" -gt 352 ] && [ "$Y" -gt 346 ] || fail "dragging the head left the panel at ($X, $Y)"
xdotool key Escape
until_ok 5 is_hidden "Lumiro Rewrite" || fail "Escape did not hide the panel after a drag"

step "with Lumiro's own window in front, its chord closes it"
chord_in_editor alt+space "Lumiro Rewrite" >/dev/null
xdotool windowactivate --sync "$panel"
xdotool key alt+space
until_ok 15 is_hidden "Lumiro Rewrite" || fail "alt+space over the panel did not hide it"

step "the tray opens the main window; closing it only hides it"
until_ok 10 "$helper" click "$work/tray" "Open Lumiro" || fail "could not click Open Lumiro"
until_ok 15 is_visible Lumiro || fail "Open Lumiro did not show the main window"
main="$(visible_id Lumiro)"
until_ok 10 painted "$main" "$out/main.png" || fail "screenshot of the main window is blank"
"$helper" close "$main"
until_ok 15 is_hidden Lumiro || fail "closing did not hide the main window"
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "Lumiro ended when its main window was closed"

step "startup figures"
{
  grep -o "tray ready after [0-9]* ms" "$out/lumiro.log" | head -n 1
  grep -o "page [a-z]* loaded after [0-9]* ms" "$out/lumiro.log" | head -n 1
  # Proportional set size: pages shared between the processes count once.
  pss=0
  for p in "$app" $(pgrep -P "$app"); do
    kb=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
    pss=$((pss + ${kb:-0}))
  done
  echo "memory with four windows: $((pss / 1024)) MiB PSS, program and $(pgrep -c -P "$app") helper processes"
} | tee "$out/startup.txt"

step "the tray's quit item ends the program with exit code 0"
quit_lumiro

step "a chord held by another program is reported in the main window"
"$helper" grab space alt >"$work/grab" &
pids+=($!)
until_ok 15 grep -q grabbed "$work/grab" || fail "could not hold Alt+Space"
start_lumiro "$out/lumiro-conflict.log"
until_ok 10 "$helper" click "$work/tray" "Open Lumiro" || fail "could not click Open Lumiro"
until_ok 15 is_visible Lumiro || fail "Open Lumiro did not show the main window"
# The real main page shows the conflict on its Shortcuts tab.
until_ok 15 sh -c "'$helper' press $app Shortcuts; '$helper' text $app >'$out/main-text.txt'; grep -qi 'another program.*Alt+Space' '$out/main-text.txt'" ||
  fail "the main window does not show the conflict (its texts: $out/main-text.txt)"
until_ok 10 painted "$(visible_id Lumiro)" "$out/main-conflict.png" || fail "screenshot of the main window is blank"
quit_lumiro

step "no page met a refusal of its security policy"
! grep -h "security policy refused" "$out"/lumiro*.log || fail "a page broke its security policy"
echo "PASS"
