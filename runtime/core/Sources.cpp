/*
 * Keeps a view of the payload and its parsed entry table, and serves sources by name. Find does a
 * linear, ASCII case-insensitive search of one table, and Has, Read and ReadWindow build on it. An
 * entry's data is extracted only when Read or ReadWindow asks for it. InvalidUtf8At is a separate,
 * strict UTF-8 check.
 */
#include "runtime/core/Sources.h"

#include "common/Text.h"

namespace kvrt {

bool Sources::Load(std::string_view bytes, std::string& error) {
  payload = bytes;
  return kvpayload::ReadPayloadTables(payload, entries, error);
}

const kvpayload::PayloadEntry* Sources::Find(std::string_view name, kvpayload::PayloadTable table) const {
  for (const kvpayload::PayloadEntry& entry : entries) {
    // The first match in table order wins.
    if (entry.table == table && kvtext::EqualsNoCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

bool Sources::Has(std::string_view name) const { return Find(name) != nullptr; }

bool Sources::Read(std::string_view name, std::string& canonicalName, std::string& text, std::string& error) const {
  const kvpayload::PayloadEntry* entry = Find(name);
  if (!entry) {
    error = "the project has no source '" + std::string(name) + "'";
    return false;
  }
  // canonicalName is set before the data is read, so it holds the entry's name even when EntryData
  // fails.
  canonicalName = entry->name;
  return kvpayload::EntryData(payload, *entry, text, error);
}

bool Sources::ReadWindow(std::string_view name, std::string& text, std::string& error) const {
  error.clear();
  text.clear();
  const kvpayload::PayloadEntry* entry = Find(name, kvpayload::PayloadTable::Window);
  if (!entry) entry = Find(std::string(name) + ".win", kvpayload::PayloadTable::Window);
  if (!entry) return false;
  return kvpayload::EntryData(payload, *entry, text, error);
}

std::size_t InvalidUtf8At(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    // Tighter second-byte bounds reject overlong forms (E0, F0), surrogates (ED; for example, ED
    // A0 80 is U+D800) and code points past U+10FFFF (F4). The lead bytes C0, C1 and F5 and above
    // are refused outright.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    // The length check comes first, so a sequence cut short at the end is never read past. Any bad
    // byte reports the lead byte's position.
    if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k) {
      if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

}  // namespace kvrt
