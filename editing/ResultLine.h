// Lines of the output pane that lead to a place in a document: "name(n)...", as find in files
// writes its hits, where name is a document's display name, which may itself hold "(".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kveditor {

struct ResultPlace {
  std::string name;
  // The number after the "(", read as atol reads it: 0 when there is none.
  long line = 0;
};

// The place a line leads to: the text before its first "(" that names a document, tried from
// the left, and the number after that "(". None when no such text names a document.
std::optional<ResultPlace> FindResultPlace(std::string_view line,
                                           const std::function<bool(const std::string&)>& namesDocument);

}  // namespace kveditor
