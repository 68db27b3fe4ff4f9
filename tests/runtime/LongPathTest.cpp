#include "runtime/core/LongPath.h"

#include <string>

#include <gtest/gtest.h>

namespace {

kvtext::WideString W(const std::string& utf8) { return kvtext::Utf8ToWide(utf8); }

TEST(LongPath, FullPathsTakeTheExtendedForm) {
  struct Case {
    const char* full;
    const char* extended;
  };
  const Case cases[] = {
      {"C:\\data\\file.txt", "\\\\?\\C:\\data\\file.txt"},
      {"z:\\", "\\\\?\\z:\\"},
      {"\\\\server\\share\\f", "\\\\?\\UNC\\server\\share\\f"},
      // Already extended or a device: left alone.
      {"\\\\?\\C:\\x", "\\\\?\\C:\\x"},
      {"\\\\.\\COM1", "\\\\.\\COM1"},
      // Not full: the extended form would take it literally, so it stays.
      {"relative\\f", "relative\\f"},
      {"C:relative", "C:relative"},
      {"\\rooted", "\\rooted"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kvrt::ExtendedLengthPath(W(c.full)), W(c.extended)) << c.full;
  }
}

}  // namespace
