/*
 * Builds project payloads in memory for tests. BuildPayload sends each source through
 * CompressForPayload and stores other entries as they are. It then gives every entry a data offset
 * and writes the header, three counted tables and the data blocks. The returned record positions
 * let tests rewrite table fields afterwards.
 */
#include "tests/tools/PayloadFixture.h"

#include <lzma.h>

#include <stdexcept>

#include "packaging/PayloadFormat.h"
#include "common/ByteIO.h"

namespace kvtest {

std::string CompressForPayload(const std::string& data) {
  // The buffer is sized to liblzma's worst-case bound, so encoding cannot run out of room; it is
  // then trimmed to the bytes actually written.
  std::string out(lzma_stream_buffer_bound(data.size()), '\0');
  std::size_t written = 0;
  if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(data.data()),
                              data.size(), reinterpret_cast<std::uint8_t*>(out.data()), &written,
                              out.size()) != LZMA_OK) {
    throw std::runtime_error("XZ compression failed");
  }
  out.resize(written);
  return out;
}

FixturePayload BuildPayload(const std::vector<FixtureEntry>& entries) {
  FixturePayload payload;
  std::vector<std::string> blocks;
  for (const FixtureEntry& entry : entries) {
    kvpayload::PayloadEntry record;
    record.table = entry.table;
    record.name = entry.name;
    record.dataSize = static_cast<std::uint32_t>(entry.data.size());
    // Only sources are compressed and given a packedSize; other tables keep whatever packedSize
    // the record starts with.
    if (entry.table == kvpayload::PayloadTable::Source) {
      blocks.push_back(CompressForPayload(entry.data));
      record.packedSize = static_cast<std::uint32_t>(blocks.back().size());
    } else {
      blocks.push_back(entry.data);
    }
    payload.entries.push_back(record);
  }

  // Tables take 8 header bytes plus three 4-byte counts, then 16 bytes plus the name for each
  // record; for SmallPayload, 20 + (16 + 7) + (16 + 8) = 67, where main.js's data begins.
  std::size_t tablesSize = 8 + 3 * 4;
  for (const FixtureEntry& entry : entries) tablesSize += 16 + entry.name.size();
  std::uint32_t offset = static_cast<std::uint32_t>(tablesSize);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    payload.entries[i].dataOffset = offset;
    offset += static_cast<std::uint32_t>(blocks[i].size());
  }

  std::string& out = payload.bytes;
  kvpayload::AppendHeader(out);
  for (kvpayload::PayloadTable table :
       {kvpayload::PayloadTable::Source, kvpayload::PayloadTable::Window, kvpayload::PayloadTable::Library}) {
    std::uint32_t count = 0;
    for (const kvpayload::PayloadEntry& entry : payload.entries) count += entry.table == table;
    kvbytes::PutU32(out, count);
    for (std::size_t i = 0; i < payload.entries.size(); ++i) {
      const kvpayload::PayloadEntry& entry = payload.entries[i];
      if (entry.table != table) continue;
      // Records are written in table order while entries are indexed in input order; records[i]
      // matches entries[i] only when the input is grouped as the header demands.
      payload.records.push_back(out.size());
      kvbytes::PutU32(out, entry.dataOffset);
      kvbytes::PutU32(out, entry.dataSize);
      kvbytes::PutU32(out, entry.packedSize);
      kvbytes::PutU32(out, static_cast<std::uint32_t>(entry.name.size()));
      out += entry.name;
    }
  }
  // Blocks are appended in entry order, the same order the offsets above were handed out.
  for (const std::string& block : blocks) out += block;
  return payload;
}

}  // namespace kvtest
