#include "runtime/core/XmlObject.h"

#include <cmath>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text from its first character that is not blank. A byte-order mark counts as blank:
// text read from a file and passed on still starts with it.
std::string_view SkipBlanks(std::string_view text) {
  for (;;) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      text.remove_prefix(kByteOrderMark.size());
    } else if (!text.empty() && IsBlank(text.front())) {
      text.remove_prefix(1);
    } else {
      return text;
    }
  }
}

}  // namespace

bool KVXmlObject::IsXmlText(std::string_view source) {
  const std::string_view start = SkipBlanks(source);
  return !start.empty() && start.front() == '<';
}

bool KVXmlObject::Load(const std::string& source, const FileReader& readFile) {
  failure.clear();
  if (IsXmlText(source)) {
    // Blanks before an XML declaration would make the parser refuse it; they carry nothing.
    if (xml.LoadBytes(SkipBlanks(source))) return true;
    failure = "XML text: " + xml.LoadFailure();
    return false;
  }
  std::string bytes;
  std::string reason;
  if (!readFile(source, bytes, reason)) {
    xml = KVXML();  // a failed load holds no document, whatever stopped it
    failure = reason;
    return false;
  }
  if (xml.LoadBytes(bytes, source.c_str())) return true;
  failure = source + ": " + xml.LoadFailure();
  return false;
}

bool KVXmlObject::BeginQuery() {
  failure.clear();
  if (xml.IsLoaded()) return true;
  failure = "No XML document is loaded: load() has not succeeded.";
  return false;
}

bool KVXmlObject::QueryFailed(const std::string& xpath) {
  if (xml.LastErrorCode() == 0) return false;
  failure = "Invalid XPath expression: " + xpath;
  return true;
}

std::int64_t KVXmlObject::Count(const std::string& xpath) {
  if (!BeginQuery()) return -1;
  const int count = xml.Count(xpath);
  return QueryFailed(xpath) ? -1 : count;
}

bool KVXmlObject::Read(const std::string& xpath, double occurrence, std::string& value) {
  value.clear();
  if (!BeginQuery()) return false;
  // Evaluated even for an occurrence that cannot exist, so that a bad expression is reported.
  const bool whole = std::isfinite(occurrence) && occurrence == std::floor(occurrence) &&
                     occurrence >= 1 && occurrence <= 2147483647.0;
  value = xml.StringValue(xpath, whole ? static_cast<std::int64_t>(occurrence) : 0);
  return !QueryFailed(xpath);
}
