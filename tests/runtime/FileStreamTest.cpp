/*
 * Exercises kvrt::FileStream on one temporary file per test. The fixture writes bytes with Put,
 * opens the file with the stdio mode that StdioMode gives for an OpenMode, and hands the FILE* to
 * Attach; after Close, Get reads the file back. The tests cover mode parsing, line splitting and
 * line endings, character counting in Read, what each mode permits and where its writes land,
 * seeking, raw bytes, and the faults reported by a stream that is not open.
 */
#include "runtime/core/FileStream.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using kvrt::FileStream;
using kvrt::LineEnding;
using kvrt::OpenMode;
using kvrt::StreamFault;

class FileStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test name keeps each test's file apart, and TearDown removes it even when an assertion
    // returned early.
    path_ = testing::TempDir() + "kv_file_stream_" +
            testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override { std::remove(path_.c_str()); }

  void Put(const std::string& bytes) {
    // Binary mode lets CR and LF reach the file exactly as given. The temporary stream closes at
    // the end of the statement, before any Open.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  std::string Get() {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool Open(FileStream& stream, OpenMode mode) {
    // Attach runs only when fopen succeeded, so a failed open leaves the stream unopened and the
    // caller's ASSERT_TRUE stops the test.
    std::FILE* f = std::fopen(path_.c_str(), kvrt::StdioMode(mode));
    if (f) stream.Attach(f, mode);
    return f != nullptr;
  }

  std::string path_;
};

TEST(OpenModeText, CapitalsOrSmallWithAnOptionalPlus) {
  struct Case {
    const char* text;
    bool valid;
    const char* stdio;
  };
  // Exactly one of R, W or A, in either case, may be followed by a single plus. In every valid
  // case here the stdio text ends in b, and a plus goes before that b.
  const Case cases[] = {
      {"R", true, "rb"},    {"W", true, "wb"},     {"A", true, "ab"},
      {"R+", true, "r+b"},  {"W+", true, "w+b"},   {"A+", true, "a+b"},
      {"r", true, "rb"},    {"a+", true, "a+b"},   {"", false, ""},
      {"RW", false, ""},    {"R++", false, ""},    {"+", false, ""},
      {"X", false, ""},     {"Rb", false, ""},
  };
  for (const Case& c : cases) {
    const auto mode = kvrt::ParseOpenMode(c.text);
    ASSERT_EQ(mode.has_value(), c.valid) << c.text;
    if (mode) { EXPECT_STREQ(kvrt::StdioMode(*mode), c.stdio) << c.text; }
  }
}

TEST_F(FileStreamTest, ReadLineEndsLinesAtCrLfLfAndCr) {
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  };
  // CR LF, LF and a lone CR each end one line. A final ending adds no empty line, so "\n" yields
  // one empty line and "x\r" yields just "x".
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"a\r\n\r\nb\n\nc\r\rd", {"a", "", "b", "", "c", "", "d"}},
      {"\n", {""}},
      {"x\r", {"x"}},
      {"héllo\r\nwörld", {"héllo", "wörld"}},
  };
  for (const Case& c : cases) {
    Put(c.content);
    FileStream stream;
    ASSERT_TRUE(Open(stream, OpenMode::Read));
    std::vector<std::string> lines;
    while (!stream.AtEnd()) lines.push_back(stream.ReadLine().value_or("<failed>"));
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.content);
    // At the end a line is empty and that is no failure.
    EXPECT_EQ(stream.ReadLine(), std::optional<std::string>(""));
    EXPECT_EQ(stream.fault(), StreamFault::None);
  }
}

TEST_F(FileStreamTest, WriteLineEndsLinesWithTheChosenEnding) {
  struct Case {
    double eol;
    const char* written;
  };
  // The eol numbers 0, 1 and 2 pick CR LF, LF and CR. WriteLine returns the bytes it wrote: one
  // for "a" plus the length of the ending, which is 3 for CR LF.
  const Case cases[] = {{0, "a\r\nb\r\n"}, {1, "a\nb\n"}, {2, "a\rb\r"}};
  for (const Case& c : cases) {
    const auto ending = kvrt::LineEndingFromNumber(c.eol);
    ASSERT_TRUE(ending.has_value());
    FileStream stream;
    ASSERT_TRUE(Open(stream, OpenMode::Write));
    EXPECT_EQ(stream.WriteLine("a", *ending), 1 + static_cast<int>(kvrt::LineEndingText(*ending).size()));
    stream.WriteLine("b", *ending);
    ASSERT_TRUE(stream.Close());
    EXPECT_EQ(Get(), c.written);
  }
  // Only those three whole numbers map to an ending; a negative, 3 or a fraction gives no value.
  for (double bad : {-1.0, 3.0, 0.5}) EXPECT_FALSE(kvrt::LineEndingFromNumber(bad)) << bad;
}

TEST_F(FileStreamTest, ReadCountsCharactersNotBytes) {
  // Read counts characters, not bytes: a lead byte and its continuation bytes count as one, and a
  // stray byte counts alone. So the three Read(2) calls return 3, 7 and 2 bytes.
  Put("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b\xFF" "c");  // a é € 😀 b, a stray byte, c
  FileStream stream;
  ASSERT_TRUE(Open(stream, OpenMode::Read));
  EXPECT_EQ(stream.Read(2), "a\xC3\xA9");
  EXPECT_EQ(stream.Read(2), "\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(stream.Read(2), "b\xFF");
  EXPECT_EQ(stream.Read(100), "c");
  EXPECT_EQ(stream.Read(1), "");
  EXPECT_TRUE(stream.AtEnd());
}

TEST_F(FileStreamTest, ATruncatedCharacterEndsTheReadWithoutSwallowingTheNext) {
  // The cut-short sequence comes back as one character of two bytes, and 'A' is left for the next
  // read.
  Put("\xE2\x82" "A");  // two bytes of a three-byte sequence, then 'A'
  FileStream stream;
  ASSERT_TRUE(Open(stream, OpenMode::Read));
  EXPECT_EQ(stream.Read(1), "\xE2\x82");
  EXPECT_EQ(stream.Read(1), "A");
}

TEST_F(FileStreamTest, ModesDecideWhatMayBeDoneAndWhereWritesGo) {
  struct Case {
    OpenMode mode;
    bool readable;
    bool writable;
    const char* after;  // the file "old" after writing "xy"
  };
  // Here "xy" is written into "old". Write empties the file first, the append modes add at the
  // end, and ReadUpdate overwrites the first two bytes in place, leaving "xyd". Modes that cannot
  // write return -1 and report NotWritable.
  const Case cases[] = {
      {OpenMode::Read, true, false, "old"},          {OpenMode::Write, false, true, "xy"},
      {OpenMode::Append, false, true, "oldxy"},      {OpenMode::ReadUpdate, true, true, "xyd"},
      {OpenMode::WriteUpdate, true, true, "xy"},     {OpenMode::AppendUpdate, true, true, "oldxy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvrt::StdioMode(c.mode));
    Put("old");
    FileStream stream;
    ASSERT_TRUE(Open(stream, c.mode));
    EXPECT_EQ(stream.Write("xy"), c.writable ? 2 : -1);
    if (!c.writable) { EXPECT_EQ(stream.fault(), StreamFault::NotWritable); }
    // Rewinding lets ReadLine start from the first byte in every readable mode.
    ASSERT_TRUE(stream.Seek(0, SEEK_SET));
    EXPECT_EQ(stream.ReadLine().has_value(), c.readable);
    if (!c.readable) { EXPECT_EQ(stream.fault(), StreamFault::NotReadable); }
    ASSERT_TRUE(stream.Close());
    EXPECT_EQ(Get(), c.after);
  }
}

TEST_F(FileStreamTest, UpdateStreamsTurnBetweenReadingAndWritingWithoutASeek) {
  Put("abcdef");
  FileStream stream;
  ASSERT_TRUE(Open(stream, OpenMode::ReadUpdate));
  EXPECT_EQ(stream.Read(1), "a");
  // After 'a' is read, the write lands at offset 1 over "bc" with no Seek in between. Plain stdio
  // needs a positioning call before an update stream turns from reading to writing, so the stream
  // must make that turn itself.
  EXPECT_EQ(stream.Write("XY"), 2);
  EXPECT_EQ(stream.ReadLine(), "def");
  EXPECT_TRUE(stream.AtEnd());
  // At the end of the file the write extends it, which gives "aXYdef!".
  EXPECT_EQ(stream.Write("!"), 1);
  ASSERT_TRUE(stream.Close());
  EXPECT_EQ(Get(), "aXYdef!");
}

TEST_F(FileStreamTest, SeekTellAndEndFollowThePosition) {
  Put("0123456789");
  FileStream stream;
  ASSERT_TRUE(Open(stream, OpenMode::Read));
  EXPECT_TRUE(stream.Seek(4, SEEK_SET));
  EXPECT_EQ(stream.Tell(), 4);
  EXPECT_TRUE(stream.Seek(-1, SEEK_CUR));
  EXPECT_EQ(stream.Read(1), "3");
  // Two bytes before the end of ten is offset 8. AtEnd has to look ahead here, yet Tell must still
  // report 8 afterwards.
  EXPECT_TRUE(stream.Seek(-2, SEEK_END));
  EXPECT_FALSE(stream.AtEnd());
  EXPECT_EQ(stream.Tell(), 8);  // looking ahead does not move
  EXPECT_EQ(stream.Read(5), "89");
  EXPECT_TRUE(stream.AtEnd());
  EXPECT_FALSE(stream.Seek(-20, SEEK_SET));
  EXPECT_EQ(stream.fault(), StreamFault::System);
  EXPECT_NE(stream.systemError(), 0);
  EXPECT_EQ(stream.Tell(), 10);  // a refused seek leaves the position
}

TEST_F(FileStreamTest, AWriteOnlyStreamIsAtItsEndOnlyPastItsLastByte) {
  Put("");
  FileStream stream;
  ASSERT_TRUE(Open(stream, OpenMode::Write));
  // With nothing to read, AtEnd follows the position: it is true at 0 of 0 bytes and at 3 of 3,
  // and false once the position moves back to 1.
  EXPECT_TRUE(stream.AtEnd());
  stream.Write("abc");
  EXPECT_TRUE(stream.AtEnd());
  stream.Seek(1, SEEK_SET);
  EXPECT_FALSE(stream.AtEnd());
  EXPECT_EQ(stream.Tell(), 1);
}

TEST_F(FileStreamTest, BytesGoThroughUnchanged) {
  // These byte values must pass in both directions untranslated. ReadBytes returns the count it
  // read: 6 of the 8 requested, and then 0 at the end.
  const std::uint8_t bytes[] = {0, 13, 10, 255, 26, 13};
  FileStream stream;
  ASSERT_TRUE(Open(stream, OpenMode::WriteUpdate));
  EXPECT_EQ(stream.Write(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes)), 6);
  stream.Seek(0, SEEK_SET);
  std::uint8_t back[8] = {};
  EXPECT_EQ(stream.ReadBytes(back, sizeof back), 6);
  EXPECT_EQ(std::vector<std::uint8_t>(back, back + 6), std::vector<std::uint8_t>(bytes, bytes + 6));
  EXPECT_EQ(stream.ReadBytes(back, 1), 0);
}

TEST_F(FileStreamTest, AClosedStreamRefusesEverything) {
  FileStream stream;
  // On a stream that was never opened, each method fails in its own way (false, no value or -1)
  // and leaves the NotOpen fault. AtEnd alone reports true.
  EXPECT_FALSE(stream.Close());
  EXPECT_EQ(stream.fault(), StreamFault::NotOpen);
  EXPECT_FALSE(stream.Read(1));
  EXPECT_FALSE(stream.ReadLine());
  EXPECT_EQ(stream.Write("x"), -1);
  EXPECT_EQ(stream.Tell(), -1);
  EXPECT_FALSE(stream.Seek(0, SEEK_SET));
  EXPECT_TRUE(stream.AtEnd());
  EXPECT_EQ(stream.fault(), StreamFault::NotOpen);
  Put("x");
  ASSERT_TRUE(Open(stream, OpenMode::Read));
  // Close succeeds once after an open; a second Close fails because nothing is open any more.
  EXPECT_TRUE(stream.Close());
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_FALSE(stream.Close());
}

}  // namespace
