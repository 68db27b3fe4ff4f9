#include "editing/ResultLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace {

TEST(ResultLine, TheNameIsTheFirstTextBeforeAParenthesisThatNamesADocument) {
  const std::set<std::string> documents = {"main.js", "util(old).js", "net helpers.js", "Main"};
  // Only names in this set count as documents; "other.js" is not in it, so its line yields
  // nothing.
  const auto named = [&](const std::string& name) { return documents.count(name) != 0; };
  struct Case {
    const char* line;
    std::optional<kveditor::ResultPlace> place;
  };
  const Case cases[] = {
      {"main.js(12):    var f = kv.fs.File();", kveditor::ResultPlace{"main.js", 12}},
      {"util(old).js(3):    f(x)", kveditor::ResultPlace{"util(old).js", 3}},
      {"net helpers.js(1):kv", kveditor::ResultPlace{"net helpers.js", 1}},
      {"Main(x)", kveditor::ResultPlace{"Main", 0}},
      {"Find all \"f(\"", std::nullopt},
      {"other.js(4): not in the project", std::nullopt},
      {"util(old).js", std::nullopt},
      {"2 matches found in 1 file", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<kveditor::ResultPlace> found = kveditor::FindResultPlace(c.line, named);
    ASSERT_EQ(found.has_value(), c.place.has_value()) << c.line;
    if (!found) continue;
    EXPECT_EQ(found->name, c.place->name) << c.line;
    EXPECT_EQ(found->line, c.place->line) << c.line;
  }
}

}  // namespace
