#!/usr/bin/env bash
# Builds one test project of the runtime into an application and runs it under Wine, as a
# user's machine would, with its console written into a file (KV_CONSOLE).
#
#   run-project.sh PROJECT_DIR win64|win32 KVCLI IDE_EXE
#
# The project's optional file "expect" says what must happen, one statement a line:
#   exit N          the application's exit code (0 when not given)
#   line TEXT       TEXT is one of the console's lines
#   args A B ...    the arguments the application is started with
#   readonly FILE   the project's FILE is made read-only before the run
#   file FILE TEXT  after the run, the project's FILE holds exactly TEXT
# With no "line" statement the console must end in "harness: N passed, 0 failed" with N > 0
# (see projects/harness.js, which is copied into every project).
set -uo pipefail

project=${1:?project folder}
target=${2:?win64 or win32}
kvcli=${3:?kvcli}
ide=${4:?KelVoxStudio.exe}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
name=$(basename "$project")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL $name ($target): $*"
  if [ -s "$work/console.txt" ]; then echo "--- console:"; cat "$work/console.txt"; fi
  exit 1
}

cp -r "$project" "$work/project"
cp "$here/projects/harness.js" "$work/project/Source Files/harness.js"
kvproj=$(find "$work/project" -maxdepth 1 -name '*.kvproj' | head -n 1)
[ -n "$kvproj" ] || fail "no .kvproj in $project"
"$kvcli" build "$kvproj" --target "$target" --ide "$ide" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the build failed"; }
exe=$(find "$work/project" -maxdepth 1 -name '*.exe' | head -n 1)
[ -n "$exe" ] || fail "the build made no executable"

expected_exit=0
args=()
lines=()
readonly_files=()
after=()
if [ -f "$project/expect" ]; then
  while IFS= read -r statement || [ -n "$statement" ]; do
    case "$statement" in
      "exit "*) expected_exit=${statement#exit } ;;
      "line "*) lines+=("${statement#line }") ;;
      "args "*) read -r -a args <<<"${statement#args }" ;;
      "readonly "*) readonly_files+=("${statement#readonly }") ;;
      "file "*) after+=("${statement#file }") ;;
      ""|"#"*) ;;
      *) fail "unknown statement in expect: $statement" ;;
    esac
  done <"$project/expect"
fi

for file in "${readonly_files[@]}"; do
  chmod a-w "$work/project/$file" || fail "cannot make $file read-only"
done

console=$work/console.txt
: >"$console"
rc=0
KV_CONSOLE="Z:${console//\//\\}" timeout 300 "$root/tools/wine-run" "$exe" "${args[@]}" >"$work/run.out" 2>&1 || rc=$?
[ "$rc" = "$expected_exit" ] || fail "exit code $rc, expected $expected_exit"
for statement in "${after[@]}"; do
  file=${statement%% *} text=${statement#* }
  actual=$(cat "$work/project/$file" 2>/dev/null) || actual="(missing)"
  [ "$actual" = "$text" ] || fail "after the run $file holds \"$actual\", expected \"$text\""
done

if [ ${#lines[@]} -eq 0 ]; then
  grep -q '^FAIL' "$console" && fail "checks failed"
  last=$(tail -n 1 "$console")
  [[ "$last" =~ ^harness:\ ([0-9]+)\ passed,\ 0\ failed$ ]] && [ "${BASH_REMATCH[1]}" -gt 0 ] ||
    fail "the console does not end in a passing harness line"
  echo "$name ($target): ${last#harness: }"
else
  for line in "${lines[@]}"; do
    grep -qxF -- "$line" "$console" || fail "no console line: $line"
  done
  echo "$name ($target): exit $rc and ${#lines[@]} expected lines"
fi
