// The filter text of kv.openFileWindow and kv.saveFileWindow: pairs of a name and its
// patterns, all separated by "|", as in "Text files (*.txt)|*.txt|All files|*.*". Several
// patterns of one name are separated by ";" ("*.jpg;*.png"). A text without "|" is a pattern
// list of its own, shown under that name ("*.xml").
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct KVFileFilter {
  std::string name;
  std::string patterns;
};

struct KVFileFilterList {
  std::vector<KVFileFilter> entries;
  // Empty when the text was well formed; otherwise why it is not, and no entries.
  std::string failure;
  // The extension to add to a typed name that has none, from the first entry's first
  // pattern when that is "*.ext" ("txt"); empty otherwise.
  std::string defaultExtension;
};

// An empty or blank text gives no entries: every file is shown.
KVFileFilterList ParseFileFilter(std::string_view text);
