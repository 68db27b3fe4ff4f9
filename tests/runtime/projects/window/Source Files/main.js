kv.include("harness.js");

table("windows that cannot be made", [
  ["an unknown name", function () { kv.Window("nowhere"); }, "No dialog window named 'nowhere'"],
  ["a file the reader refuses", function () { new kv.Window("broken"); },
   "Dialog window 'broken' cannot be read: Line 4: expected the client width and height as two whole numbers separated by a space"],
], function (row) {
  try { row[1](); return ["no error", row[2]]; } catch (e) { return [e.message, row[2]]; }
});
checkThrows("a name that is no string", function () { kv.Window(7); }, TypeError,
            "kv.Window: argument 1 (dialogWindow) must be a string");

var mainWin = kv.Window("mainWin");
check("made with new or without", new kv.Window("mainWin") instanceof kv.Window && mainWin instanceof kv.Window, true);
check("the caption before opening", mainWin.caption, "Main Window");
check("the size before opening", [mainWin.width, mainWin.height], [400, 300]);
check("no handle before opening", mainWin.hwnd, 0);
check("a control named like a member leaves the member", typeof mainWin.open, "function");
checkThrows("a control before opening", function () { return mainWin.okButton.caption; }, Error,
            "caption: the control 'okButton' of dialog window 'mainWin' does not exist: its window is not open");

var seen = null;

function onInit() {
  try {
    seen = this;
    check("this is the window object", this === mainWin, true);
    check("the caption", this.caption, "Main Window");
    this.caption = "Renamed";
    check("the caption set on the live window", this.caption, "Renamed");
    check("the client size", [this.width, this.height], [400, 300]);
    this.width = 420;
    check("the width set on the live window", [this.width, this.height], [420, 300]);
    check("a handle once open", typeof this.hwnd === "number" && this.hwnd !== 0, true);
    table("the controls as the file has them", [
      ["button caption", this.okButton.caption, "OK"],
      ["button id", this.okButton.id, 300],
      ["check caption", this.tick.caption, "Tick"],
      ["check unticked", this.tick.checked, false],
      ["edit text", this.name.text, ""],
      ["text caption", this.label.caption, "Label"],
      ["text id", this.label.id, 303],
      ["handles differ", this.okButton.hwnd !== this.tick.hwnd && this.tick.hwnd !== 0, true],
    ], function (row) { return [row[1], row[2]]; });
    this.tick.checked = true;
    check("the check box ticked", this.tick.checked, true);
    this.name.text = "h\u00e9llo";
    check("the edit's text", this.name.text, "h\u00e9llo");
    check("disabling answers it was enabled", this.okButton.enable(false), true);
    check("enabling answers it was disabled", this.okButton.enable(true), false);
    checkThrows("enable needs a boolean", function () { mainWin.okButton.enable("yes"); }, TypeError,
                "enable: argument 1 (enable) must be a boolean");
    checkThrows("opened twice", function () { mainWin.open(); }, Error, "kv.Window.open: dialog window 'mainWin' is open already");
  } finally {
    this.close();
  }
}

check("open returns true once closed", mainWin.open(), true);
check("onInit ran on the window", seen === mainWin, true);
check("the caption of the closed window is the file's", mainWin.caption, "Main Window");
checkThrows("a control of the closed window", function () { mainWin.tick.checked = false; }, Error,
            "checked: the control 'tick' of dialog window 'mainWin' does not exist: its window is not open");

// An error in a handler is reported as an uncaught one and the program goes on.
function closeThenThrow() {
  this.close();
  throw new Error("thrown by a handler");
}
check("a handler that throws", kv.Window("second").open(), true);
finish();
