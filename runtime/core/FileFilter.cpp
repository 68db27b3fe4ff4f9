/*
 * Parses the filter text of the file dialogs into name and pattern entries. The text is split at
 * "|" and each piece is trimmed of spaces and tabs. The pieces are then paired as name and
 * patterns, or the whole text is taken as one pattern list when it has no "|". A malformed text
 * gives a list that holds only a failure message, built by Refused. A well-formed one also gets a
 * default extension from its first entry.
 */
#include "runtime/core/FileFilter.h"

namespace {

// Only spaces and tabs are removed; other whitespace stays part of the name or pattern.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Empty pieces are kept, so n separators always give n + 1 parts: "a||b" gives "a", "" and "b",
// and a text without the separator gives one part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(Trimmed(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// "txt" from "*.txt"; empty for "*.*", "*", "data.*" and patterns with wildcards after the dot.
std::string ExtensionOf(std::string_view patterns) {
  // Only the first pattern before ';' counts: "*.txt;*.md" gives "txt". A size below 3 refuses
  // "*." and "*".
  const std::string_view first = Trimmed(patterns.substr(0, patterns.find(';')));
  if (first.size() < 3 || first.substr(0, 2) != "*.") return {};
  const std::string_view extension = first.substr(2);
  if (extension.find_first_of("*?.") != std::string_view::npos) return {};
  return std::string(extension);
}

KVFileFilterList Refused(std::string failure) {
  KVFileFilterList list;
  list.failure = std::move(failure);
  return list;
}

}  // namespace

KVFileFilterList ParseFileFilter(std::string_view text) {
  KVFileFilterList list;
  if (Trimmed(text).empty()) return list;
  const std::vector<std::string_view> parts = Split(text, '|');
  if (parts.size() == 1) {
    list.entries.push_back({std::string(parts[0]), std::string(parts[0])});
  } else {
    // An odd count means a trailing name with no patterns: "Text|*.txt|All" splits into three
    // parts.
    if (parts.size() % 2 != 0) {
      return Refused("The filter \"" + std::string(text) + "\" has a name without patterns: "
                     "give name|patterns pairs separated by \"|\".");
    }
    for (std::size_t i = 0; i < parts.size(); i += 2) {
      if (parts[i + 1].empty()) {
        return Refused("The filter \"" + std::string(text) + "\" gives no patterns for \"" +
                       std::string(parts[i]) + "\".");
      }
      // A blank name shows the patterns themselves, as the shell would.
      const std::string_view name = parts[i].empty() ? parts[i + 1] : parts[i];
      list.entries.push_back({std::string(name), std::string(parts[i + 1])});
    }
  }
  // At least one entry exists here, because a blank text returned earlier and every other path
  // pushes one entry or refuses.
  list.defaultExtension = ExtensionOf(list.entries.front().patterns);
  return list;
}
