/*
 * Checks ParseFileFilter, which turns filter text into name and pattern entries, a default
 * extension and a failure message. Shown flattens a list's entries into one string, so each case
 * compares a whole list at once.
 */
#include "runtime/core/FileFilter.h"

#include <gtest/gtest.h>

namespace {

// Writes each entry as [name=patterns] in list order, so an empty list gives the empty string.
std::string Shown(const KVFileFilterList& list) {
  std::string shown;
  for (const KVFileFilter& entry : list.entries) shown += "[" + entry.name + "=" + entry.patterns + "]";
  return shown;
}

}  // namespace

TEST(FileFilter, ReadsNamePatternPairs) {
  const struct {
    const char* text;
    const char* entries;
    // A lone pattern becomes an entry named after itself, as does a pair whose name is empty. The
    // extension comes from the first pattern, and it stays empty when that pattern is *.* or its
    // part after the dot holds a wildcard.
    const char* extension;
  } cases[] = {
      {"", "", ""},
      {"  ", "", ""},
      {"*.xml", "[*.xml=*.xml]", "xml"},
      {"*.jpg; *.png", "[*.jpg; *.png=*.jpg; *.png]", "jpg"},
      {"Text files (*.txt)|*.txt|All files|*.*", "[Text files (*.txt)=*.txt][All files=*.*]", "txt"},
      {"All files|*.*|Text|*.txt", "[All files=*.*][Text=*.txt]", ""},
      {" Images | *.png;*.bmp ", "[Images=*.png;*.bmp]", "png"},
      {"|*.log", "[*.log=*.log]", "log"},
      {"B\xC3\xBC" "cher|*.b\xC3\xBC", "[B\xC3\xBC" "cher=*.b\xC3\xBC]", "b\xC3\xBC"},
      {"Backups|data.*", "[Backups=data.*]", ""},
      {"Any|*.t?t", "[Any=*.t?t]", ""},
  };
  for (const auto& c : cases) {
    const KVFileFilterList list = ParseFileFilter(c.text);
    EXPECT_EQ(list.failure, "") << c.text;
    EXPECT_EQ(Shown(list), c.entries) << c.text;
    EXPECT_EQ(list.defaultExtension, c.extension) << c.text;
  }
}

TEST(FileFilter, RefusesNamesWithoutPatterns) {
  // Each text has a name with no usable pattern: one missing at the end, an empty one, a blank
  // one, or an odd count of parts. The whole list is dropped, not just the broken pair.
  for (const char* text : {"Text|*.txt|All", "Text|", "Text| |All|*.*", "a|b|c"}) {
    const KVFileFilterList list = ParseFileFilter(text);
    EXPECT_NE(list.failure, "") << text;
    EXPECT_TRUE(list.entries.empty()) << text;
  }
}
