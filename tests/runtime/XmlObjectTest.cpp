/*
 * Tests KVXmlObject: telling XML text from a path, loading from text or a file, reading the nth
 * string value of an XPath result, counting nodes, and reporting failures. Every load goes through
 * ReadFile, which wraps the platform reader and turns a read failure into a reason. Loaded builds
 * an object that must load. kBooks holds three books, two of them with prices. Failed loads are
 * checked to drop any earlier document, so later queries fail with the not-loaded message.
 */
#include "runtime/core/XmlObject.h"

#include <gtest/gtest.h>

#include "project/FileUtil.h"
#include "tests/common/TempFolder.h"

using kvtest::TempFolder;

namespace {

constexpr char kBooks[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<library>\n"
    "  <book id=\"1\"><title>Dune</title><price>9.5</price></book>\n"
    "  <book id=\"2\"><title>\xC3\x89mile</title><price>12</price></book>\n"
    "  <book id=\"3\"><title>\xE6\x9D\xB1\xE4\xBA\xAC &amp; more</title></book>\n"
    "  <!-- a note -->\n"
    "</library>\n";

// Reads through the platform, naming the failure as the runtime's reader would.
bool ReadFile(const std::string& path, std::string& bytes, std::string& reason) {
  if (ReadFileBytes(path, bytes)) return true;
  // The failed-load cases expect exactly this text, "cannot read " plus the path, as the start of
  // Failure.
  reason = "cannot read " + path;
  return false;
}

KVXmlObject Loaded(const std::string& text) {
  KVXmlObject xml;
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value; a
  // failed load still returns the object.
  EXPECT_TRUE(xml.Load(text, ReadFile)) << xml.Failure();
  return xml;
}

// A document whose text would expand to gigabytes if entities were expanded when read.
std::string BillionLaughs() {
  std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  // Each entity lolN holds ten references to the one below it, so lol9 stands for 10^9 copies of
  // "lol", about 3 GB, while the document stays under a kilobyte.
  for (int i = 1; i <= 9; ++i) {
    doc += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) doc += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    doc += "\">";
  }
  return doc + "]><lolz>&lol9;</lolz>";
}

}  // namespace

TEST(KVXmlObject, TellsXmlTextFromAPath) {
  const struct {
    const char* source;
    bool text;
  } cases[] = {
      {"<a/>", true},
      {" \t\r\n<a/>", true},
      {"\xEF\xBB\xBF<a/>", true},
      {"data.xml", false},
      {"C:\\data\\<a>.xml", false},
      {"", false},
      {"   ", false},
  };
  // A '<' later in the source, as in the path row, does not make it text; empty or blank input is
  // neither text nor a usable path.
  for (const auto& c : cases) EXPECT_EQ(KVXmlObject::IsXmlText(c.source), c.text) << c.source;
}

TEST(KVXmlObject, CountsAndReadsTheNthStringValue) {
  KVXmlObject xml = Loaded(std::string("\n  ") + kBooks);  // blanks before the declaration
  const struct {
    const char* xpath;
    double occurrence;
    const char* value;
  } reads[] = {
      {"//book/title", 1, "Dune"},
      {"//book/title", 2, "\xC3\x89mile"},
      {"//book/title", 3, "\xE6\x9D\xB1\xE4\xBA\xAC & more"},
      {"//book/title", 4, ""},
      {"//book/title", 0, ""},
      {"//book/title", -1, ""},
      {"//book/title", 1.5, ""},
      {"//book/title", 1e300, ""},
      {"//book/@id", 2, "2"},
      {"/library/book[2]", 1, "\xC3\x89mile" "12"},
      {"//comment()", 1, " a note "},
      {"//nothing", 1, ""},
      {"count(//book)", 1, "3"},
      {"count(//book)", 2, ""},
      {"sum(//price)", 1, "21.5"},
      {"//book[@id='3']/title = 'x'", 1, "false"},
      {"concat(//book[1]/title, '!')", 1, "Dune!"},
  };
  // Occurrences 0, -1, 1.5, 1e300 and past the end still succeed but read as empty. A scalar
  // result such as count(//book) has only occurrence 1, and sum(//price) is 9.5 + 12 = 21.5.
  for (const auto& r : reads) {
    // Starting from "stale" proves Read overwrote value, even in rows that expect an empty string.
    std::string value = "stale";
    EXPECT_TRUE(xml.Read(r.xpath, r.occurrence, value)) << r.xpath;
    EXPECT_EQ(value, r.value) << r.xpath << " #" << r.occurrence;
    EXPECT_EQ(xml.Failure(), "");
  }
  const struct {
    const char* xpath;
    std::int64_t count;
  } counts[] = {{"//book", 3}, {"//book/price", 2}, {"//missing", 0}, {"count(//book)", 0}, {"/", 1}};
  // Count counts selected nodes: a scalar expression such as count(//book) gives 0, and "/" gives
  // the single document node.
  for (const auto& c : counts) EXPECT_EQ(xml.Count(c.xpath), c.count) << c.xpath;
}

TEST(KVXmlObject, InvalidExpressionsFailAndSayWhich) {
  KVXmlObject xml = Loaded(kBooks);
  // For each bad expression, Count returns -1 and names it, and Read returns false and empties
  // value.
  for (const char* xpath : {"//book[", "", "//@@", "unknown-function()", "//book[1]]"}) {
    EXPECT_EQ(xml.Count(xpath), -1) << xpath;
    EXPECT_EQ(xml.Failure(), std::string("Invalid XPath expression: ") + xpath);
    std::string value = "stale";
    EXPECT_FALSE(xml.Read(xpath, 1, value)) << xpath;
    EXPECT_EQ(value, "");
  }
  // Even an occurrence that cannot exist reports the bad expression.
  std::string value;
  EXPECT_FALSE(xml.Read("//book[", 0, value));
  // The next good query clears the failure.
  EXPECT_EQ(xml.Count("//book"), 3);
  EXPECT_EQ(xml.Failure(), "");
}

TEST(KVXmlObject, LoadsFilesByPathWithNonAsciiNames) {
  TempFolder temp;
  // The source is a path, so Load reads the file through ReadFile; the leading bytes written
  // before kBooks must not stop parsing.
  const std::string path = temp / "b\xC3\xBC" "cher.xml";
  TempFolder::Write(path, std::string("\xEF\xBB\xBF") + kBooks);
  KVXmlObject xml;
  ASSERT_TRUE(xml.Load(path, ReadFile)) << xml.Failure();
  EXPECT_EQ(xml.Count("//book"), 3);
}

TEST(KVXmlObject, FailedLoadsSayWhyAndDropTheDocument) {
  TempFolder temp;
  const std::string broken = temp / "broken.xml";
  TempFolder::Write(broken, "<a>\n<b></a>");
  const std::string missing = temp / "missing.xml";
  // Both entity documents are refused for declaring entities at all, so neither the expansion nor
  // the external reference is ever followed.
  const struct {
    std::string source;
    std::string failure;
  } cases[] = {
      {"<a><b></a>", "XML text: line 1: Opening and ending tag mismatch"},
      {"<a>", "XML text: line 1: "},
      {"<a/><b/>", "XML text: line 1: Extra content at the end of the document"},
      {broken, broken + ": line 2: Opening and ending tag mismatch"},
      {missing, "cannot read " + missing},
      {temp.Path(), "cannot read " + temp.Path()},
      {BillionLaughs(), "XML text: the document declares entities, which are not accepted"},
      {"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
       "XML text: the document declares entities, which are not accepted"},
  };
  for (const auto& c : cases) {
    // Each case starts from an object that has loaded /old, so the -1 from Count proves a failed
    // Load drops the earlier document.
    KVXmlObject xml = Loaded("<old>kept?</old>");
    EXPECT_FALSE(xml.Load(c.source, ReadFile)) << c.source.substr(0, 60);
    EXPECT_EQ(xml.Failure().substr(0, c.failure.size()), c.failure);
    EXPECT_EQ(xml.Count("/old"), -1);
    EXPECT_EQ(xml.Failure(), "No XML document is loaded: load() has not succeeded.");
    std::string value = "stale";
    EXPECT_FALSE(xml.Read("/old", 1, value));
    EXPECT_EQ(value, "");
  }
}

TEST(KVXmlObject, NothingIsLoadedAtFirst) {
  KVXmlObject xml;
  // Before any Load, Count reports -1 and leaves a failure message.
  EXPECT_EQ(xml.Count("/"), -1);
  EXPECT_FALSE(xml.Failure().empty());
}
