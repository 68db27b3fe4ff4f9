// What every application can count on: the kv basics, include, console and the engine's
// limits, in the application as a user runs it.
kv.include("harness.js");

table("command line", [
  ["argCount", kv.argCount(), 3],
  ["arg 1", kv.arg(1), "first"],
  ["arg 2 (non-ASCII)", kv.arg(2), "s\u00e9cond"],
  ["arg past the end", kv.arg(3), ""],
  ["arg -1", kv.arg(-1), ""],
  ["arg 0 is the program", /Basics\.exe$/i.test(kv.arg(0)), true],
], function (row) { return [row[1], row[2]]; });

table("facts", [
  ["one word size", kv.is32Bit() !== kv.is64Bit(), true],
  ["isWinOS", kv.isWinOS(), true],
  ["isMacOS", kv.isMacOS(), false],
  ["jsVersion", kv.jsVersion(), "QuickJS 2021-03-27"],
  ["version", /^\d+\.\d+\.\d+$/.test(kv.version()), true],
  ["lastError before any failure", kv.lastError(), ""],
], function (row) { return [row[1], row[2]]; });

table("include", [
  ["a source", kv.include("lib.js"), true],
  ["again, not run twice", kv.include("lib.js"), true],
  ["in another case", kv.include("LIB.js"), true],
  ["a missing source", kv.include("missing.js"), false],
  ["a cycle", kv.include("cycle-a.js"), true],
  ["a non-ASCII name", kv.include("\u00dcn\u00efcode name.js"), true],
], function (row) { return [row[1], row[2]]; });
check("lib.js ran once, in the global scope", libRuns, 1);
check("the cycle ran each file once", cycleLog.join(","), "a,b");
check("the non-ASCII source ran", unicodeSource, "\u00e9t\u00e9");

table("missing and later names throw with their name", [
  ["kv.Window", function () { kv.Window("main"); }, "No dialog window named 'main'"],
  ["new kv.Window", function () { new kv.Window("main"); }, "No dialog window named 'main'"],
  ["kv.Http", function () { kv.Http(); }, "kv.Http is not available in this runtime yet"],
  ["kv.sqlite3.open", function () { kv.sqlite3.open("x.db", new ArrayBuffer(8)); }, "kv.sqlite3 is not available in this runtime yet"],
  ["kv.lib", function () { kv.lib.Beep(); }, "kv.lib is not available in this runtime yet"],
], function (row) {
  try { row[1](); return ["no error", row[2]]; } catch (e) { return [e.message, row[2]]; }
});

checkThrows("wrong argument type", function () { kv.arg("1"); }, TypeError, "kv.arg: argument 1 (index) must be a number");
checkThrows("deep recursion", function () { (function down() { down(); })(); }, RangeError, "stack overflow");

// Modern syntax the engine brings.
class Point { constructor(x) { this.x = x; } get twice() { return this.x * 2; } }
check("class, template, arrow", `${[1, 2].map((n) => new Point(n).twice)}`, "2,4");
check("BigInt", String(2n ** 64n), "18446744073709551616");

// A large string within the memory limit, then more than the limit allows.
var big = "x".repeat(500 * 1024 * 1024);
check("a 500 MB string", big.length, 524288000);
try {
  var copies = [];
  for (var i = 0; i < 8; ++i) copies.push(big + i);
  fail("past the memory limit", "no error");
} catch (e) {
  check("past the memory limit", e.message, "out of memory");
}
big = null;
copies = null;

console.warn("a warning line");
console.error("an error line");
finish();
