// Assertions for the runtime's test projects. The runner copies this file into each project;
// main.js includes it, checks, and ends with finish(), whose line the runner reads:
// "harness: N passed, M failed". Each failure is a line of its own starting with "FAIL".
var harness = {passed: 0, failed: 0};

function show(value) {
  if (typeof value === "string") return JSON.stringify(value);
  if (typeof value === "bigint") return value + "n";
  try { return JSON.stringify(value); } catch (e) { return String(value); }
}

function pass() { harness.passed++; }

function fail(name, text) {
  harness.failed++;
  console.log("FAIL " + name + ": " + text);
}

// Equal when both show the same (strings, numbers, booleans, arrays and plain objects).
function check(name, actual, expected) {
  if (show(actual) === show(expected) && typeof actual === typeof expected) pass();
  else fail(name, "got " + show(actual) + ", expected " + show(expected));
}

// fn must throw an error of that constructor whose message is message (or matches it).
function checkThrows(name, fn, type, message) {
  try {
    fn();
  } catch (e) {
    if (type && !(e instanceof type)) return fail(name, "threw " + show(String(e)) + ", not a " + type.name);
    var matches = message instanceof RegExp ? message.test(e.message) : message === undefined || e.message === message;
    return matches ? pass() : fail(name, "threw " + show(e.message) + ", expected " + show(String(message)));
  }
  fail(name, "did not throw");
}

// One check per row: fn(row) gives [actual, expected]; the row's first field names it.
function table(name, rows, fn) {
  rows.forEach(function (row) {
    var result;
    try { result = fn(row); } catch (e) { return fail(name + " " + show(row[0]), "threw " + show(String(e))); }
    check(name + " " + show(row[0]), result[0], result[1]);
  });
}

function finish() {
  console.log("harness: " + harness.passed + " passed, " + harness.failed + " failed");
}
