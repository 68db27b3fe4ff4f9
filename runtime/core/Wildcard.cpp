#include "runtime/core/Wildcard.h"

#include <vector>

namespace kvrt {
namespace {

// Splits UTF-8 into code points; a byte that starts no valid sequence stands for itself, so
// that '?' still matches exactly one unit of a damaged name.
std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                                               : (lead >> 3) == 0x1E ? 4 : 0;
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (!valid) length = 1;
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out.push_back(valid ? cp : 0xDC00 + lead);  // lone bytes never equal a real character
    i += length;
  }
  return out;
}

}  // namespace

bool WildcardMatches(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") pattern = "*";
  const std::vector<char32_t> p = CodePoints(pattern);
  const std::vector<char32_t> n = CodePoints(name);
  // Greedy matching that backtracks only to the last '*': linear in practice, and never
  // exponential, whatever the pattern.
  std::size_t pi = 0, ni = 0;
  std::size_t starP = std::vector<char32_t>::size_type(-1), starN = 0;
  while (ni < n.size()) {
    // A '*' is always a wildcard, even against a '*' in the name.
    if (pi < p.size() && p[pi] == U'*') {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (starP != std::vector<char32_t>::size_type(-1)) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

}  // namespace kvrt
