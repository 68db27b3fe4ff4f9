#include "runtime/core/Wildcard.h"

#include <gtest/gtest.h>

namespace {

TEST(Wildcard, MatchesNamesAsFindFirstPromises) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*", "anything.txt", true},
      {"*", "", true},
      {"*.*", "no-dot", true},  // the old spelling of "every name"
      {"*.*", "a.b", true},
      {"*.txt", "notes.txt", true},
      {"*.txt", "notes.txt.bak", false},
      {"*.htm", "page.html", false},  // no short-name surprises
      {"?.js", "a.js", true},
      {"?.js", "ab.js", false},
      {"?.js", ".js", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*a", "banana", true},
      {"**x", "x", true},
      {"a*", "a*b", true},  // a star in the name is matched, never taken as the pattern's
      {"exact", "exact", true},
      {"exact", "Exact", false},  // the caller folds case
      {"", "", true},
      {"", "a", false},
      // '?' takes one character, not one byte.
      {"?.txt", "é.txt", true},
      {"??.txt", "😀.txt", false},
      {"Отчёт*", "Отчёт 2024.doc", true},
      // A stray byte of a damaged name is one character and equals no other.
      {"?", "\xFF", true},
      {"\xC3", "\xC3\xA9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kvrt::WildcardMatches(c.pattern, c.name), c.matches)
        << c.pattern << " / " << c.name;
  }
}

TEST(Wildcard, ManyStarsStayFast) {
  // Exponential backtracking would not finish this.
  const std::string name(5000, 'a');
  EXPECT_FALSE(kvrt::WildcardMatches("*a*a*a*a*a*a*a*a*a*a*b", name));
}

}  // namespace
