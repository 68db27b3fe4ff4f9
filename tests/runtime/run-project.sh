#!/usr/bin/env bash
# Builds a test project of the runtime with kvcli and runs the application under Wine in a
# scratch folder, as a user would start it. The project's main.js reports through the console
# file named by KV_CONSOLE; the run passes when its last line is "PASS <checks>".
#
# usage: run-project.sh KVCLI IDE_EXE PROJECT_FOLDER win64|win32
set -euo pipefail
kvcli=$1 ide=$2 project=$3 target=$4
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../tools/wine-run

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
# The build writes into the project folder; the source tree stays as it is.
cp -r "$project" "$work/project"
proj=$(ls "$work/project"/*.kvproj)
"$kvcli" build "$proj" --target "$target" --ide "$ide" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; echo "the build failed"; exit 1; }
exe=$(ls "$work/project"/*.exe)

# The scratch folder the application runs in, with the fixtures a script cannot make.
run=$work/run
mkdir -p "$run/fixture"
printf 'locked' >"$run/fixture/readonly.txt"
chmod a-w "$run/fixture/readonly.txt"

console=$work/console.txt
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
(cd "$run" && KV_CONSOLE=$(windows_path "$console") "$wine_run" "$exe") || true

cat "$console" 2>/dev/null || true
last=$(tail -n 1 "$console" 2>/dev/null || true)
case $last in
  PASS*) ;;
  *) echo "the application did not report PASS"; exit 1 ;;
esac
# Checks after the end: the project's own list (one "file<TAB>content" per line), if any.
if [ -f "$project/after-run.txt" ]; then
  while IFS=$'\t' read -r file expected; do
    actual=$(cat "$run/$file" 2>/dev/null || echo "<missing>")
    if [ "$actual" != "$expected" ]; then
      echo "after the run, $file holds \"$actual\", expected \"$expected\""
      exit 1
    fi
  done <"$project/after-run.txt"
fi
echo "$target: $last"
