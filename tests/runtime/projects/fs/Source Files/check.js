// A small assertion kit: every check counts, a failure is one console line naming it, and the
// last line says PASS with the number of checks or FAILED with the number of failures.
var checks = 0;
var failures = 0;

function show(value) {
  return typeof value === "string" ? JSON.stringify(value) : String(value);
}

function check(name, actual, expected) {
  checks++;
  if (actual !== expected) {
    failures++;
    console.log("FAIL " + name + ": got " + show(actual) + ", expected " + show(expected));
  }
}

function checkTrue(name, condition, detail) {
  check(name + (detail ? " (" + detail + ")" : ""), condition, true);
}

// The call fails as a script's mistake: a TypeError whose message names the function.
function checkTypeError(name, call) {
  try {
    call();
    check(name + " throws", "no exception", "TypeError");
  } catch (e) {
    check(name + " throws a TypeError", e instanceof TypeError ? "TypeError" : String(e), "TypeError");
  }
}

// An OS failure: the value the signature allows and a reason in kv.lastError().
function checkFailure(name, actual, expected) {
  check(name, actual, expected);
  checkTrue(name + " says why", kv.lastError() !== "", "lastError " + show(kv.lastError()));
}

function checkSucceeded(name, actual, expected) {
  check(name, actual, expected);
  check(name + " leaves no error", kv.lastError(), "");
}

function report() {
  console.log(failures === 0 ? "PASS " + checks : "FAILED " + failures + " of " + checks);
}
