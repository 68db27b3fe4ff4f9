// kv.fs, kv.fs.path and kv.fs.File in a built application. It works in the folder the
// application runs from, where the runner made fixture\readonly.txt ("locked") read-only,
// and after the end it reads gc.txt, which a File left open writes when the engine collects it.
kv.include("harness.js");

function checkTrue(name, condition, detail) {
  check(name + (detail ? " (" + detail + ")" : ""), condition, true);
}

function checkTypeError(name, call) {
  checkThrows(name, call, TypeError);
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

kv.fs.setCurrentDirectory(kv.fs.path.parentPath(kv.arg(0)));
var fs = kv.fs;
var here = fs.getCurrentDirectory();
var work = "work";
fs.deleteDirectory(work);
checkSucceeded("work folder made", fs.createDirectory(work), true);

function utf8Length(text) {
  return unescape(encodeURIComponent(text)).length;
}

// Names of every kind, each written, read, appended, measured and found.
var names = ["plain.txt", "Ünïcödé ñame.txt", "日本語のファイル.txt", "emoji 😀.txt", "with space.and.dots.txt"];
names.forEach(function (name) {
  var path = work + "\\" + name;
  var text = "first line of " + name + "\r\nsecond: ä€😀\n";
  checkSucceeded("writeFile " + name, fs.writeFile(path, text), true);
  checkSucceeded("readFile " + name, fs.readFile(path), text);
  checkSucceeded("fileSize " + name, fs.fileSize(path), utf8Length(text));
  checkSucceeded("appendFile " + name, fs.appendFile(path, "more"), true);
  check("appended " + name, fs.readFile(path), text + "more");
  checkSucceeded("exists " + name, fs.exists(path), true);
  checkSucceeded("isDirectory " + name, fs.isDirectory(path), false);
  check("findFirst " + name, fs.findFirst(work + "\\" + name), name);
});
checkSucceeded("appendFile creates", fs.appendFile(work + "\\new.txt", "x"), true);
check("appendFile created", fs.readFile(work + "\\new.txt"), "x");
checkSucceeded("writeFile empty", fs.writeFile(work + "\\empty.txt", ""), true);
checkSucceeded("readFile empty", fs.readFile(work + "\\empty.txt"), "");
checkSucceeded("writeFile replaces", fs.writeFile(work + "\\new.txt", "y"), true);
check("replaced", fs.readFile(work + "\\new.txt"), "y");

// Failures return what the signature allows and say why; none throws.
var missing = work + "\\missing.txt";
var folder = work;
var readonly = "fixture\\readonly.txt";
[
  ["readFile of a missing file", function () { return fs.readFile(missing); }, ""],
  ["readFile in a missing folder", function () { return fs.readFile(work + "\\no\\x.txt"); }, ""],
  ["readFile of a folder", function () { return fs.readFile(folder); }, ""],
  ["readFile of a name with NUL", function () { return fs.readFile(work + "\\plain.txt\u0000.js"); }, ""],
  ["writeFile onto a folder", function () { return fs.writeFile(folder, "x"); }, false],
  ["writeFile in a missing folder", function () { return fs.writeFile(work + "\\no\\x.txt", "x"); }, false],
  ["writeFile of a read-only file", function () { return fs.writeFile(readonly, "x"); }, false],
  ["appendFile of a read-only file", function () { return fs.appendFile(readonly, "x"); }, false],
  ["writeFile of a name with NUL", function () { return fs.writeFile(work + "\\a\u0000b", "x"); }, false],
  ["fileSize of a missing file", function () { return fs.fileSize(missing); }, -1],
  ["fileSize of a folder", function () { return fs.fileSize(folder); }, -1],
  ["deleteFile of a missing file", function () { return fs.deleteFile(missing); }, false],
  ["deleteFile of a read-only file", function () { return fs.deleteFile(readonly); }, false],
  ["deleteFile of a folder", function () { return fs.deleteFile(folder); }, false],
  ["copyFile of a missing file", function () { return fs.copyFile(missing, work + "\\c.txt"); }, false],
  ["copyFile onto a read-only file", function () { return fs.copyFile(work + "\\plain.txt", readonly); }, false],
  ["copyFile into a missing folder", function () { return fs.copyFile(work + "\\plain.txt", work + "\\no\\c.txt"); }, false],
  ["copyDirectory of a missing folder", function () { return fs.copyDirectory(work + "\\none", work + "\\c"); }, false],
  ["copyDirectory of a file", function () { return fs.copyDirectory(work + "\\plain.txt", work + "\\c"); }, false],
  ["copyDirectory into itself", function () { return fs.copyDirectory(work, work + "\\inside"); }, false],
  ["rename of a missing file", function () { return fs.rename(missing, work + "\\r.txt"); }, false],
  ["rename onto an existing file", function () { return fs.rename(work + "\\plain.txt", work + "\\new.txt"); }, false],
  ["createDirectory where a file is", function () { return fs.createDirectory(work + "\\plain.txt"); }, false],
  ["createDirectory below a file", function () { return fs.createDirectory(work + "\\plain.txt\\sub"); }, false],
  ["deleteDirectory of a file", function () { return fs.deleteDirectory(work + "\\plain.txt"); }, -1],
  ["setCurrentDirectory to a missing folder", function () { return fs.setCurrentDirectory(work + "\\none"); }, false],
  ["setCurrentDirectory to a file", function () { return fs.setCurrentDirectory(work + "\\plain.txt"); }, false],
  ["findFirst in a missing folder", function () { return fs.findFirst(work + "\\none\\*"); }, ""],
].forEach(function (c) {
  checkFailure(c[0], c[1](), c[2]);
});
check("the read-only file kept its text", fs.readFile(readonly), "locked");
check("the file renamed onto kept its text", fs.readFile(work + "\\new.txt"), "y");
check("nothing was copied into the source", fs.exists(work + "\\inside"), false);
// Absence is an answer, not a failure.
checkSucceeded("exists of a missing file", fs.exists(missing), false);
checkSucceeded("isDirectory of a missing path", fs.isDirectory(work + "\\no\\x"), false);
checkSucceeded("deleteDirectory of a missing folder", fs.deleteDirectory(work + "\\none"), 0);
// A call that works clears the reason of the last failure.
fs.readFile(missing);
fs.exists(work);
check("a success clears lastError", kv.lastError(), "");

// Folders: made with their parents, copied, renamed, counted when removed.
var tree = work + "\\tree";
checkSucceeded("createDirectory with parents", fs.createDirectory(tree + "\\a\\b"), true);
checkSucceeded("createDirectory again", fs.createDirectory(tree + "\\a\\b"), true);
checkSucceeded("isDirectory", fs.isDirectory(tree + "\\a\\b"), true);
fs.writeFile(tree + "\\one.txt", "1");
fs.writeFile(tree + "\\a\\two.txt", "2");
fs.writeFile(tree + "\\a\\b\\three.txt", "3");
checkSucceeded("copyDirectory", fs.copyDirectory(tree, work + "\\copy\\of\\tree"), true);
check("copied deep file", fs.readFile(work + "\\copy\\of\\tree\\a\\b\\three.txt"), "3");
fs.writeFile(tree + "\\one.txt", "changed");
checkSucceeded("copyDirectory over a copy", fs.copyDirectory(tree, work + "\\copy\\of\\tree"), true);
check("copy replaced the file", fs.readFile(work + "\\copy\\of\\tree\\one.txt"), "changed");
checkSucceeded("copyFile", fs.copyFile(tree + "\\one.txt", tree + "\\one copy.txt"), true);
checkSucceeded("copyFile over a file", fs.copyFile(tree + "\\a\\two.txt", tree + "\\one copy.txt"), true);
check("copyFile replaced", fs.readFile(tree + "\\one copy.txt"), "2");
checkSucceeded("rename a file", fs.rename(tree + "\\one copy.txt", tree + "\\renamed.txt"), true);
check("renamed file gone", fs.exists(tree + "\\one copy.txt"), false);
checkSucceeded("rename a folder", fs.rename(work + "\\copy", work + "\\copy2"), true);
check("renamed folder", fs.readFile(work + "\\copy2\\of\\tree\\a\\two.txt"), "2");
// tree: one.txt, renamed.txt, a\two.txt, a\b\three.txt, a, a\b and tree itself.
checkSucceeded("deleteDirectory counts", fs.deleteDirectory(tree), 7);
check("tree gone", fs.exists(tree), false);
// Read-only files inside a tree go with it.
fs.createDirectory(work + "\\ro");
fs.copyFile(readonly, work + "\\ro\\locked.txt");
checkSucceeded("deleteDirectory with a read-only file", fs.deleteDirectory(work + "\\ro"), 2);

// findFirst / findNext: the matching names, "" at the end, case not counting.
var find = work + "\\find";
fs.createDirectory(find + "\\d.txt");
["a.txt", "b.TXT", "c.js", "ünï.txt", "x.txt.bak"].forEach(function (n) { fs.writeFile(find + "\\" + n, n); });
function allMatches(pattern) {
  var found = [];
  for (var name = fs.findFirst(pattern); name !== ""; name = fs.findNext()) found.push(name);
  check("findNext stays at the end of " + pattern, fs.findNext(), "");
  return found.sort().join("|");
}
[
  ["*.txt", "a.txt|b.TXT|d.txt|ünï.txt"],
  ["*", "a.txt|b.TXT|c.js|d.txt|x.txt.bak|ünï.txt"],
  ["*.*", "a.txt|b.TXT|c.js|d.txt|x.txt.bak|ünï.txt"],
  ["?.js", "c.js"],
  ["ÜNÏ*", "ünï.txt"],
  ["A.TXT", "a.txt"],
  ["*.none", ""],
].forEach(function (c) {
  check("findFirst " + c[0], allMatches(find + "\\" + c[0]), c[1]);
  check("findFirst " + c[0] + " error", kv.lastError(), "");
});
fs.setCurrentDirectory(find);
check("findFirst relative", allMatches("c*"), "c.js");
fs.setCurrentDirectory(here);

// The current folder.
checkSucceeded("setCurrentDirectory", fs.setCurrentDirectory(work), true);
check("getCurrentDirectory", fs.getCurrentDirectory(), here + "\\work");
check("relative paths follow it", fs.readFile("plain.txt").indexOf("first line"), 0);
checkSucceeded("setCurrentDirectory back", fs.setCurrentDirectory(here), true);

// Paths longer than 260 characters, absolute and relative.
var longRelative = work + "\\" + "a".repeat(120) + "\\" + "ü".repeat(100) + "\\" + "c".repeat(60);
var longAbsolute = here + "\\" + longRelative;
check("the path is long", longAbsolute.length > 300, true);
[longAbsolute, longRelative].forEach(function (deep, i) {
  var kind = i === 0 ? "absolute" : "relative";
  var file = deep + "\\" + "f".repeat(40) + ".txt";
  checkSucceeded("long " + kind + " createDirectory", fs.createDirectory(deep), true);
  checkSucceeded("long " + kind + " writeFile", fs.writeFile(file, "deep"), true);
  checkSucceeded("long " + kind + " appendFile", fs.appendFile(file, "er"), true);
  checkSucceeded("long " + kind + " readFile", fs.readFile(file), "deeper");
  checkSucceeded("long " + kind + " fileSize", fs.fileSize(file), 6);
  checkSucceeded("long " + kind + " exists", fs.exists(file), true);
  checkSucceeded("long " + kind + " isDirectory", fs.isDirectory(deep), true);
  checkSucceeded("long " + kind + " copyFile", fs.copyFile(file, deep + "\\copy.txt"), true);
  checkSucceeded("long " + kind + " rename", fs.rename(deep + "\\copy.txt", deep + "\\moved.txt"), true);
  check("long " + kind + " findFirst", allMatches(deep + "\\*"), "f".repeat(40) + ".txt|moved.txt");
  var f = kv.fs.File();
  checkSucceeded("long " + kind + " File.open", f.open(file, "A+"), true);
  f.write("!");
  f.seek(0, 0);
  check("long " + kind + " File.readLine", f.readLine(), "deeper!");
  f.close();
  checkSucceeded("long " + kind + " deleteFile", fs.deleteFile(deep + "\\moved.txt"), true);
});
checkSucceeded("long copyDirectory", fs.copyDirectory(work + "\\" + "a".repeat(120), work + "\\longcopy"), true);
check("long copy", fs.readFile(work + "\\longcopy\\" + "ü".repeat(100) + "\\" + "c".repeat(60) + "\\" + "f".repeat(40) + ".txt"), "deeper!");
// a…, ü…, c…, the file; the same again in the copy.
checkSucceeded("long deleteDirectory", fs.deleteDirectory(work + "\\" + "a".repeat(120)), 4);
checkSucceeded("long copy deleteDirectory", fs.deleteDirectory(work + "\\longcopy"), 4);

// kv.fs.path: the binding of the path operations (their table is tested with the runtime).
var p = fs.path;
[
  ["C:\\dir\\file.tar.gz", "C:", "\\", "C:\\", "dir\\file.tar.gz", "C:\\dir", "file.tar.gz", "file.tar", ".gz", "C:\\dir\\"],
  ["\\\\server\\share\\ä.txt", "\\\\server", "\\", "\\\\server\\", "share\\ä.txt", "\\\\server\\share", "ä.txt", "ä", ".txt", "\\\\server\\share\\"],
  ["rel/.profile", "", "", "", "rel/.profile", "rel", ".profile", ".profile", "", "rel/"],
  ["", "", "", "", "", "", "", "", "", ""],
].forEach(function (r) {
  var ops = ["rootName", "rootDirectory", "rootPath", "relativePath", "parentPath", "filename", "stem", "extension", "removeFilename"];
  ops.forEach(function (op, i) { check("path." + op + " " + show(r[0]), p[op](r[0]), r[i + 1]); });
});
check("path.replaceExtension", p.replaceExtension("C:\\a\\b.txt", "md"), "C:\\a\\b.md");
check("path.replaceExtension empty", p.replaceExtension("C:\\a\\b.txt", ""), "C:\\a\\b");
check("path.replaceFilename", p.replaceFilename("C:\\a\\b.txt", "c.js"), "C:\\a\\c.js");

// Arguments of the wrong type or number are the script's mistakes and throw.
var typeFile = new kv.fs.File();
[
  ["readFile()", function () { fs.readFile(); }],
  ["readFile(1)", function () { fs.readFile(1); }],
  ["readFile(a, b)", function () { fs.readFile("a", "b"); }],
  ["writeFile(path)", function () { fs.writeFile("a"); }],
  ["writeFile(path, 1)", function () { fs.writeFile("a", 1); }],
  ["copyDirectory(path, null)", function () { fs.copyDirectory("a", null); }],
  ["findFirst()", function () { fs.findFirst(); }],
  ["findNext(1)", function () { fs.findNext(1); }],
  ["getCurrentDirectory(1)", function () { fs.getCurrentDirectory(1); }],
  ["path.stem(null)", function () { p.stem(null); }],
  ["path.replaceExtension(path)", function () { p.replaceExtension("a"); }],
  ["File(1)", function () { kv.fs.File(1); }],
  ["open(1)", function () { typeFile.open(1); }],
  ["open(path, 'RW')", function () { typeFile.open("a", "RW"); }],
  ["open(path, 'rb')", function () { typeFile.open("a", "rb"); }],
  ["read('x')", function () { typeFile.read("x"); }],
  ["read(-1)", function () { typeFile.read(-1); }],
  ["read(1.5)", function () { typeFile.read(1.5); }],
  ["seek(0, 3)", function () { typeFile.seek(0, 3); }],
  ["seek('0')", function () { typeFile.seek("0"); }],
  ["eol = 3", function () { typeFile.eol = 3; }],
  ["eol = '0'", function () { typeFile.eol = "0"; }],
  ["readBin(view, more than it holds)", function () { typeFile.readBin(new DataView(new ArrayBuffer(2)), 3); }],
  ["writeBin(string, 1)", function () { typeFile.writeBin("ab", 1); }],
  ["open called on another object", function () { typeFile.open.call({}, "a"); }],
].forEach(function (c) { checkTypeError(c[0], c[1]); });

// kv.fs.File.
var made = [kv.fs.File(), new kv.fs.File()];
made.forEach(function (f, i) {
  check("File made " + (i ? "with new" : "as a function"), typeof f.open, "function");
  check("a new File is closed", f.isOpen(), false);
  check("the default line ending is CR LF", f.eol, 0);
});
var fpath = work + "\\file.txt";
// Each mode on a file holding "old", then writing "xy" at the start.
[
  ["R", false, "old"],
  ["W", true, "xy"],
  ["A", true, "oldxy"],
  ["R+", true, "xyd"],
  ["W+", true, "xy"],
  ["A+", true, "oldxy"],
  ["r+", true, "xyd"],
].forEach(function (c) {
  fs.writeFile(fpath, "old");
  var f = kv.fs.File();
  checkSucceeded("open " + c[0], f.open(fpath, c[0]), true);
  check("isOpen " + c[0], f.isOpen(), true);
  var written = f.write("xy");
  if (c[1]) {
    checkSucceeded("write in " + c[0], written, 2);
  } else {
    checkFailure("write in " + c[0], written, -1);
  }
  checkSucceeded("close " + c[0], f.close(), true);
  check("content after " + c[0], fs.readFile(fpath), c[2]);
});
var f = kv.fs.File();
check("open with the default mode reads", f.open(fpath) && f.read(10), "xyd");
checkFailure("writing a file opened to read", f.writeLine("x"), -1);
f.close();
checkFailure("open of a missing file", f.open(missing, "R"), false);
checkFailure("open of a folder", f.open(work, "R"), false);
checkFailure("open of a read-only file for writing", f.open(readonly, "W"), false);
checkFailure("open in a missing folder", f.open(work + "\\no\\f.txt", "W"), false);
check("read-only file unchanged", fs.readFile(readonly), "locked");
// Everything on a closed File fails without throwing.
[
  ["read", function () { return f.read(1); }, ""],
  ["readLine", function () { return f.readLine(); }, ""],
  ["write", function () { return f.write("x"); }, -1],
  ["writeLine", function () { return f.writeLine("x"); }, -1],
  ["tell", function () { return f.tell(); }, -1],
  ["seek", function () { return f.seek(0, 0); }, false],
  ["close", function () { return f.close(); }, false],
  ["eof", function () { return f.eof(); }, true],
  ["readBin", function () { return f.readBin(new DataView(new ArrayBuffer(4)), 4); }, -1],
].forEach(function (c) { checkFailure("closed File " + c[0], c[1](), c[2]); });

// readLine takes CR LF, LF and CR; eof says when the lines are done.
[
  ["a\r\nb\r\n", "a|b"],
  ["a\nb", "a|b"],
  ["a\rb\r", "a|b"],
  ["a\r\n\r\nb\n\nc\r\rd", "a||b||c||d"],
  ["ü€😀\r\nzwei", "ü€😀|zwei"],
  ["", ""],
].forEach(function (c) {
  fs.writeFile(fpath, c[0]);
  var r = kv.fs.File();
  r.open(fpath, "R");
  var lines = [];
  while (!r.eof()) lines.push(r.readLine());
  check("readLine " + show(c[0]), lines.join("|"), c[1]);
  checkSucceeded("readLine at the end " + show(c[0]), r.readLine(), "");
  r.close();
});
// writeLine ends lines as eol says.
[[0, "a\r\nb\r\n"], [1, "a\nb\n"], [2, "a\rb\r"]].forEach(function (c) {
  var w = kv.fs.File();
  w.open(fpath, "W");
  w.eol = c[0];
  check("eol " + c[0], w.eol, c[0]);
  check("writeLine counts its ending", w.writeLine("a"), c[0] === 0 ? 3 : 2);
  w.writeLine("b");
  w.close();
  check("writeLine with eol " + c[0], fs.readFile(fpath), c[1]);
});
// read counts characters; seek and tell count bytes.
fs.writeFile(fpath, "aü€😀z");
var s = kv.fs.File();
s.open(fpath, "R");
check("read 2 characters", s.read(2), "aü");
check("tell in bytes", s.tell(), 3);
check("read on", s.read(2), "€😀");
checkSucceeded("seek from the end", s.seek(-1, 2), true);
check("read after seek", s.read(5), "z");
check("eof", s.eof(), true);
check("read at the end", s.read(1), "");
checkSucceeded("seek from the start", s.seek(1, 0), true);
checkSucceeded("seek from here by default", s.seek(2), true);
check("tell after seeks", s.tell(), 3);
checkFailure("seek before the start", s.seek(-10, 0), false);
check("position kept after a refused seek", s.tell(), 3);
s.close();
// Bytes through a DataView, all 256 values, and a view into the middle of a buffer.
var bytes = new DataView(new ArrayBuffer(256));
for (var i = 0; i < 256; i++) bytes.setUint8(i, i);
var b = kv.fs.File();
b.open(fpath, "W+");
checkSucceeded("writeBin", b.writeBin(bytes, 256), 256);
checkSucceeded("writeBin part", b.writeBin(bytes, 10), 10);
b.seek(0, 0);
var back = new DataView(new ArrayBuffer(300));
checkSucceeded("readBin", b.readBin(back, 300), 266);
var same = true;
for (i = 0; i < 256; i++) same = same && back.getUint8(i) === i;
check("bytes came back", same, true);
check("readBin at the end", b.readBin(back, 1), 0);
b.seek(5, 0);
var middle = new DataView(new ArrayBuffer(8), 4, 2);
check("readBin into a view's window", b.readBin(middle, 2), 2);
check("view's window filled", new Uint8Array(middle.buffer).join(","), "0,0,0,0,5,6,0,0");
b.close();
check("fileSize after writeBin", fs.fileSize(fpath), 266);
// An update stream turns between reading and writing without a seek in between.
fs.writeFile(fpath, "abcdef");
var u = kv.fs.File();
u.open(fpath, "R+");
check("update read", u.read(1), "a");
check("update write", u.write("XY"), 2);
check("update read again", u.readLine(), "def");
u.close();
check("update content", fs.readFile(fpath), "aXYdef");
// A File opened again closes what it had open, writing it out first.
var again = kv.fs.File();
again.open(work + "\\first.txt", "W");
again.write("first");
again.open(work + "\\second.txt", "W");
check("reopening wrote the first file", fs.readFile(work + "\\first.txt"), "first");
again.close();
// A File the script lets go of without closing is closed by the engine, data written: the
// runner reads gc.txt after the program has ended.
(function () {
  var lost = kv.fs.File();
  lost.open("gc.txt", "W");
  lost.write("written by the collector");
})();

fs.deleteDirectory(work);
finish();
