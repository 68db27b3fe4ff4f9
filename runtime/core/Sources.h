// The project's sources as the payload carries them, decompressed one at a time when they
// are first run, so that starting costs only main.js.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "packaging/PayloadReader.h"

namespace kvrt {

class Sources {
public:
  // Reads the payload's tables; false, with a message, when they are damaged. The payload
  // must outlive this object.
  bool Load(std::string_view payload, std::string& error);

  // Source names are matched as Windows matches file names: ASCII letters in any case.
  bool Has(std::string_view name) const;
  // The decompressed text under the name the payload gives it; false, with a message naming
  // the entry, when there is no such source or its data is damaged.
  bool Read(std::string_view name, std::string& canonicalName, std::string& text, std::string& error) const;
  // A dialog window's .win text, found by its name with or without the ".win" ending, in any
  // case of ASCII letters. False with an empty error when there is no such window.
  bool ReadWindow(std::string_view name, std::string& text, std::string& error) const;

private:
  const kvpayload::PayloadEntry* Find(std::string_view name, kvpayload::PayloadTable table = kvpayload::PayloadTable::Source) const;

  std::string_view payload;
  std::vector<kvpayload::PayloadEntry> entries;
};

// The position of the first byte that is not part of well-formed UTF-8 (overlong forms,
// surrogates and code points past U+10FFFF included), or npos when the text is valid.
std::size_t InvalidUtf8At(std::string_view text);

}  // namespace kvrt
