// kv.system in the application: the command interpreter runs the command, the call waits for
// its end and returns its exit code.
kv.include("harness.js");

var data = kv.arg(0).replace(/[^\\]*$/, "") + "data\\";
var made = data + "dossier \u00e9t\u00e9 \u6771\u4eac";

table("exit codes", [
  ["exit 0", "exit 0", 0],
  ["exit 3", "exit 3", 3],
  ["exit 255", "exit 255", 255],
  ["a quoted program path with a blank", '"' + data + 'with space\\exit7.cmd" an-argument', 7],
  ["commands joined with &&", "echo joined > nul && exit 4", 4],
  ["a non-ASCII folder made", 'mkdir "' + made + '"', 0],
  ["and seen by a later command, so the first had ended", 'if exist "' + made + '\\" (exit 5) else (exit 6)', 5],
  ["an unknown command fails in the interpreter", "no-such-command-kelvox", "not 0"],
], function (row) {
  var code = kv.system(row[1]);
  var error = kv.lastError();
  return [[row[2] === "not 0" ? (code > 0 ? "not 0" : code) : code, error], [row[2], ""]];
});

check("a NUL character cannot be passed on", kv.system("exit 1\u0000 2"), -1);
check("says why, in the system's words", /^\S.* \(87\)$/.test(kv.lastError()), true);
check("the next success clears it", [kv.system("exit 0"), kv.lastError()], [0, ""]);

checkThrows("no command", function () { kv.system(); }, TypeError, "kv.system: expects 1 argument, got 0");
checkThrows("not a string", function () { kv.system(3); }, TypeError,
            "kv.system: argument 1 (command) must be a string");

finish();
