/*
 * Finds where an output line leads by trying each "(" from the left until the text before it names
 * a document.
 */
#include "editing/ResultLine.h"

#include <cstdlib>

namespace kveditor {

std::optional<ResultPlace> FindResultPlace(std::string_view line,
                                           const std::function<bool(const std::string&)>& namesDocument) {
  for (std::size_t open = line.find('('); open != std::string_view::npos; open = line.find('(', open + 1)) {
    std::string name(line.substr(0, open));
    if (!namesDocument(name)) continue;
    const std::string number(line.substr(open + 1));
    // atol stops at the first non-digit, so "a(b).js(12): x" gives "a(b).js" and 12 once "a" is
    // refused.
    return ResultPlace{std::move(name), std::atol(number.c_str())};
  }
  return std::nullopt;
}

}  // namespace kveditor
