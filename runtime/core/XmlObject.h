// The state behind one kv.XML object: a parsed document queried by XPath. It parses with the
// IDE's own rules (project/XML): nothing fetched over the network, no external entities, and
// documents that declare entities refused, so no text expands beyond the bytes given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "project/XML.h"

class KVXmlObject {
public:
  // Reads a whole file; on failure fills reason with the system's words and returns false.
  using FileReader = std::function<bool(const std::string& path, std::string& bytes, std::string& reason)>;

  // XML text when the first character that is not blank is "<", a file path otherwise.
  static bool IsXmlText(std::string_view source);

  // Parses XML text, or the file a path names, read with readFile. A failed load drops the
  // document held before.
  bool Load(const std::string& source, const FileReader& readFile);
  // The number of nodes the expression selects (0 for a string, number or boolean result);
  // -1 when there is no document or the expression is not valid.
  std::int64_t Count(const std::string& xpath);
  // The string value of the occurrence-th node selected (from 1), or of a scalar result for
  // occurrence 1; "" when there is no such occurrence, including 0, negative and fractional
  // ones. False when there is no document or the expression is not valid.
  bool Read(const std::string& xpath, double occurrence, std::string& value);

  // Why the last call failed; empty after a success.
  const std::string& Failure() const { return failure; }

private:
  bool BeginQuery();
  bool QueryFailed(const std::string& xpath);

  KVXML xml;
  std::string failure;
};
