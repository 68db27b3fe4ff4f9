#!/usr/bin/env bash
# The message box and the file windows of a built application, answered as a user answers
# them: Enter on the box, a path typed into the Open and Save As windows, Escape to cancel,
# a folder chosen. The application writes what each call returned, and kv.lastError(), to its
# console file; a filter that names no patterns is refused without a window.
set -euo pipefail
. "$(dirname "$0")/lib/e2e.sh"

kvcli=$E2E_ROOT/out/native/tools/kvcli
[ -x "$kvcli" ] || e2e_fail "$kvcli is not built"
[ -f "$E2E_EXE" ] || e2e_fail "$E2E_EXE is not built"

work=$(mktemp -d)
trap 'rc=$?; e2e_cleanup; rm -rf "$work"; exit $rc' EXIT
winpath() { printf 'Z:%s' "${1//\//\\}"; }

project=$work/Dialogs
mkdir -p "$project/Source Files" "$work/files/picked folder"
cat >"$project/Dialogs.kvproj" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Project><Name>Dialogs</Name><ExeName>Dialogs.exe</ExeName><Engine>1</Engine><SourceFiles><Name>main.js</Name></SourceFiles><WindowFiles/><LibraryFiles/><BitmapFiles/></Project>
XML
cat >"$project/Source Files/main.js" <<'JS'
function report(name, value) { console.log(name + " " + JSON.stringify(value) + " [" + kv.lastError() + "]"); }
report("msgbox", kv.msgbox("Press OK to go on.", "Dialog test"));
report("untitled", kv.msgbox("A box captioned with the program's name."));
report("open", kv.openFileWindow("Text files (*.txt)|*.txt|All files|*.*"));
report("cancel", kv.openFileWindow());
report("save", kv.saveFileWindow("Reports|*.report|All files|*.*"));
report("folder", kv.openDirectoryWindow("Pick the folder"));
report("refused", kv.openFileWindow("Text|*.txt|All"));
JS
printf 'notes\r\n' >"$work/files/notes.txt"
"$kvcli" build "$project/Dialogs.kvproj" --target win64 --ide "$E2E_EXE" >"$work/build.log" 2>&1 ||
  e2e_fail "the build failed: $(cat "$work/build.log")"

console=$work/console.txt
: >"$console"
KV_CONSOLE=$(winpath "$console") "$E2E_ROOT/tools/wine-run" "$project/Dialogs.exe" &
E2E_PID=$!

# answer TITLE KEYS...: waits for the window, gives it the keyboard and sends the keys; a
# text argument starting with "type:" is typed.
answer() {
  local title=$1 window step
  shift
  window=$(e2e_wait_window "$title" 300) || e2e_fail "no window titled '$title'"
  sleep 0.5
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null || true
  e2e_screenshot "runtime-dialogs-$(tr -c 'A-Za-z\n' - <<<"$title")"
  for step in "$@"; do
    case "$step" in
      type:*) xdotool type --delay 20 "${step#type:}" ;;
      *) xdotool key "$step" ;;
    esac
    sleep 0.3
  done
}

# waits until the console has N lines
lines() {
  local i
  for i in $(seq 100); do
    [ "$(wc -l <"$console")" -ge "$1" ] && return 0
    sleep 0.1
  done
  e2e_fail "the application wrote $(wc -l <"$console") lines, expected $1: $(cat "$console")"
}

answer 'Dialog test' Return
lines 1
answer 'Dialogs' Return
lines 2
answer 'Open' "type:$(winpath "$work/files/notes.txt")" Return
lines 3
answer 'Open' Escape
lines 4
answer 'Save( As)?' "type:$(winpath "$work/files/summary")" Return
lines 5
answer 'Pick the folder' "type:$(winpath "$work/files/picked folder")" Return
lines 7

expect() {
  grep -qxF -- "$1" "$console" || e2e_fail "no console line '$1'; the console:"$'\n'"$(cat "$console")"
}
expect 'msgbox 1 []'
expect 'untitled 1 []'
expect "open $(printf '%s' "$(winpath "$work/files/notes.txt")" | sed 's/\\/\\\\/g; s/.*/"&"/') []"
expect 'cancel "" []'
expect "save $(printf '%s' "$(winpath "$work/files/summary.report")" | sed 's/\\/\\\\/g; s/.*/"&"/') []"
expect "folder $(printf '%s' "$(winpath "$work/files/picked folder")" | sed 's/\\/\\\\/g; s/.*/"&"/') []"
grep -q '^refused "" \[The filter "Text|\*.txt|All" has a name without patterns' "$console" ||
  e2e_fail "the refused filter: $(cat "$console")"
[ ! -e "$work/files/summary.report" ] || e2e_fail "the Save As window made the file"
e2e_wait_exit 0
