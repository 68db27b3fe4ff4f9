// kv.XML in the application: XML text and files, counting and reading by XPath, and the
// failures a script meets, each with its reason in kv.lastError().
kv.include("harness.js");

var data = kv.arg(0).replace(/[^\\]*$/, "") + "data\\";

var books = `
<?xml version="1.0" encoding="UTF-8"?>
<library>
  <book id="1"><title>Dune</title><price>9.5</price></book>
  <book id="2"><title>\u00c9mile</title><price>12</price></book>
  <book id="3"><title>\u6771\u4eac &amp; more</title></book>
  <!-- a note -->
</library>`;

// A document whose text would take gigabytes if its entities were expanded.
function billionLaughs() {
  var doc = '<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">';
  for (var i = 1; i <= 9; i++) {
    doc += "<!ENTITY lol" + i + ' "' + ("&lol" + (i === 1 ? "" : i - 1) + ";").repeat(10) + '">';
  }
  return doc + "]><lolz>&lol9;</lolz>";
}

// Made by calling the constructor, with or without new; each object holds its own document.
var a = kv.XML();
var b = new kv.XML();
check("kv.XML() is a kv.XML", a instanceof kv.XML, true);
check("new kv.XML() is a kv.XML", b instanceof kv.XML, true);
check("a loads", a.load("<a><v>1</v></a>"), true);
check("b loads", b.load("<b><v>2</v></b>"), true);
check("a keeps its own document", a.readXPath("/a/v"), "1");
check("b keeps its own document", b.readXPath("/b/v"), "2");

var xml = kv.XML();
check("a query before any load", xml.countXPath("/"), -1);
check("says why", kv.lastError(), "No XML document is loaded: load() has not succeeded.");
check("text with blanks before its declaration", xml.load(books), true);
check("a success clears kv.lastError()", kv.lastError(), "");

table("readXPath", [
  ["//book/title", 1, "Dune"],
  ["//book/title", 2, "\u00c9mile"],
  ["//book/title", 3, "\u6771\u4eac & more"],
  ["//book/title", 4, ""],
  ["//book/title", 0, ""],
  ["//book/title", -2, ""],
  ["//book/title", 1.5, ""],
  ["//book/title", Infinity, ""],
  ["//book/title", NaN, ""],
  ["//book/@id", 2, "2"],
  ["/library/book[2]", 1, "\u00c9mile12"],
  ["//comment()", 1, " a note "],
  ["//missing", 1, ""],
  ["count(//book)", 1, "3"],
  ["sum(//price)", 1, "21.5"],
  ["//book[1]/title = 'Dune'", 1, "true"],
], function (row) { return [xml.readXPath(row[0], row[1]), row[2]]; });
check("occurrence defaults to 1", xml.readXPath("//book/title"), "Dune");

table("countXPath", [
  ["//book", 3],
  ["//book/price", 2],
  ["//book[title = '\u00c9mile']", 1],
  ["//missing", 0],
  ["count(//book)", 0],
], function (row) { return [xml.countXPath(row[0]), row[1]]; });

table("invalid XPath", [
  ["//book["], ["//@@"], ["unknown()"], [""],
], function (row) {
  var count = xml.countXPath(row[0]);
  var countError = kv.lastError();
  var read = xml.readXPath(row[0], 1);
  return [[count, countError, read, kv.lastError()],
          [-1, "Invalid XPath expression: " + row[0], "", "Invalid XPath expression: " + row[0]]];
});
check("the document stays after a bad expression", xml.countXPath("//book"), 3);

table("files", [
  ["non-ASCII name, byte-order mark", "b\u00fccher.xml", "//book[3]/title", "\u6771\u4eac & more"],
  ["ISO-8859-1", "latin1.xml", "/r/name", "\u00c9mile Zola"],
  ["UTF-16", "utf16.xml", "/r/name", "\u6771\u4eac"],
], function (row) {
  var file = kv.XML();
  var loaded = file.load(data + row[1]);
  return [[loaded, kv.lastError(), file.readXPath(row[2])], [true, "", row[3]]];
});

table("refused loads", [
  ["a missing file", data + "missing.xml", "^\\S.* \\(2\\)$"],
  ["a missing folder", data + "none\\x.xml", "^\\S.* \\(3\\)$"],
  ["a folder", data + "folder.xml", "\\(5\\)$"],
  ["a file that is not well-formed", data + "broken.xml", "broken\\.xml: line 2: Opening and ending tag mismatch"],
  ["text that is not well-formed", "<a><b></a>", "^XML text: line 1: Opening and ending tag mismatch"],
  ["two roots", "<a/><b/>", "^XML text: line 1: Extra content at the end of the document"],
  ["a billion laughs", billionLaughs(), "^XML text: the document declares entities, which are not accepted$"],
  ["an external entity", '<!DOCTYPE r [<!ENTITY x SYSTEM "file:///C:/windows/win.ini">]><r>&x;</r>',
   "declares entities"],
  ["an empty text", "", "\\((2|3|123|161)\\)$"],
], function (row) {
  var target = kv.XML();
  target.load("<old>still here?</old>");
  var loaded = target.load(row[1]);
  var error = kv.lastError();
  return [[loaded, new RegExp(row[2]).test(error) || error, target.countXPath("/old")], [false, true, -1]];
});

// Past MAX_PATH: made with the command interpreter, which the application also offers.
var long = data + "long";
for (var i = 0; long.length < 300; i++) long += "\\folder-with-a-long-name-" + i;
kv.system('mkdir "' + long + '"');
kv.system('echo ^<r^>^<name^>far away^</name^>^</r^>> "' + long + '\\far.xml"');
var far = kv.XML();
check("a path longer than 260 characters (" + (long.length + 8) + ")", far.load(long + "\\far.xml"), true);
check("reads it", far.readXPath("/r/name"), "far away");

table("wrong arguments throw", [
  ["load()", function () { xml.load(); }],
  ["load(1)", function () { xml.load(1); }],
  ["countXPath(null)", function () { xml.countXPath(null); }],
  ["readXPath('//a', '1')", function () { xml.readXPath("//a", "1"); }],
  ["readXPath with three", function () { xml.readXPath("//a", 1, 2); }],
  ["kv.XML('x')", function () { kv.XML("x"); }],
  ["on another object", function () { kv.XML.prototype.load.call({}, "<a/>"); }],
], function (row) {
  try { row[1](); return ["no error", "TypeError"]; } catch (e) { return [e.name, "TypeError"]; }
});
checkThrows("names the argument", function () { xml.load(1); }, TypeError,
            "kv.XML.load: argument 1 (source) must be a string");

// Many nodes: counted and read by occurrence without trouble.
var many = "<r>";
for (var n = 1; n <= 20000; n++) many += "<i>" + n + "</i>";
var big = kv.XML();
check("a 20,000-element document", big.load(many + "</r>"), true);
check("counts them", big.countXPath("/r/i"), 20000);
check("reads the last", big.readXPath("/r/i", 20000), "20000");

finish();
