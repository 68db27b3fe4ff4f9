/*
 * Parses a payload held in memory and checks or extracts its entries. ReadPayloadTables checks the
 * two reserved words, then reads the source, window and library tables in that order into one
 * vector. EntryChecksum and EntryData then take one of those entries together with the same
 * payload view. Both first call StoredBytes, which bounds the entry's stored bytes inside the
 * payload, and a packed source then goes through DecodeStream, which hands the decompressed output
 * piece by piece to a sink: a CRC accumulator or a growing string.
 */
#include "packaging/PayloadReader.h"

#include <lzma.h>

#include <cinttypes>
#include <cstdio>

#include "packaging/PayloadFormat.h"
#include "common/ByteIO.h"
#include "common/LzmaStream.h"
#include "common/Crc32.h"

namespace kvpayload {

namespace {

// Enough for any stream the XZ presets make (preset 9 with the extreme flag needs 65 MiB),
// small enough that a damaged header cannot make a 32-bit runtime run out of address space.
constexpr std::uint64_t kDecoderMemoryLimit = 128u << 20;
// Output buffer for one lzma_code call; DecodeStream keeps it on the stack and hands each filled
// part to the sink.
constexpr std::size_t kChunk = 64 * 1024;

std::string Describe(const PayloadEntry& entry) {
  return std::string(TableName(entry.table)) + " '" + entry.name + "'";
}

// Appends count entries to entries, each a 16-byte header followed by nameLength name bytes. On a
// short read it fails with the entry's 1-based position, and entries read before that stay in the
// vector.
bool ReadTable(kvbytes::ByteReader& in, PayloadTable table, std::vector<PayloadEntry>& entries, std::string& error) {
  std::uint32_t count = 0;
  if (!in.u32(count)) {
    error = std::string("the ") + TableName(table) + " table has no entry count";
    return false;
  }
  // No reservation from the count: a damaged count ends at the first entry that is not there.
  for (std::uint32_t i = 0; i < count; ++i) {
    PayloadEntry entry;
    entry.table = table;
    unsigned char header[kvpayload::kEntryHeaderSize];
    const bool hasHeader = in.bytes(header, sizeof header);
    const kvpayload::EntryHeader fields = hasHeader ? kvpayload::ReadEntryHeader(header) : kvpayload::EntryHeader{};
    if (!hasHeader || !in.text(entry.name, fields.nameLength)) {
      error = std::string("the ") + TableName(table) + " table ends inside entry " + std::to_string(i + 1) +
              " of " + std::to_string(count);
      return false;
    }
    entry.dataOffset = fields.dataOffset;
    entry.dataSize = fields.dataSize;
    entry.packedSize = fields.packedSize;
    entries.push_back(std::move(entry));
  }
  return true;
}

// Memory-limit and allocation failures share one wording; any code not listed gets the generic
// one.
const char* LzmaFailure(lzma_ret result) {
  switch (result) {
    case LZMA_BUF_ERROR: return "its stream is truncated";
    case LZMA_MEMLIMIT_ERROR:
    case LZMA_MEM_ERROR: return "its stream needs more memory than allowed";
    case LZMA_FORMAT_ERROR: return "its data is not an XZ stream";
    case LZMA_OPTIONS_ERROR: return "its stream uses unsupported options";
    case LZMA_DATA_ERROR: return "its stream is damaged";
    default: return "its stream cannot be decoded";
  }
}

// Decodes the entry's stream, handing each piece to sink; checks that it makes exactly
// dataSize bytes and stops as soon as it makes more.
template <class Sink>
bool DecodeStream(std::string_view packed, const PayloadEntry& entry, Sink&& sink, std::string& error) {
  KVLzmaStream decoder;
  lzma_stream& s = *decoder.Get();
  if (lzma_stream_decoder(&s, kDecoderMemoryLimit, 0) != LZMA_OK) {
    error = Describe(entry) + ": the XZ decoder cannot start";
    return false;
  }
  s.next_in = reinterpret_cast<const std::uint8_t*>(packed.data());
  s.avail_in = packed.size();

  // Counts output across all iterations; being 64-bit, it cannot wrap while it is compared with
  // the 32-bit dataSize.
  std::uint64_t produced = 0;
  std::uint8_t out[kChunk];
  for (;;) {
    s.next_out = out;
    s.avail_out = sizeof out;
    // The whole stream is in memory from the start, so every call passes LZMA_FINISH and each call
    // fills at most one chunk.
    const lzma_ret result = lzma_code(&s, LZMA_FINISH);
    const std::size_t got = sizeof out - s.avail_out;
    produced += got;
    // Checked before the sink sees the piece, so a sink never gets more than dataSize bytes: with
    // dataSize 100 and a first chunk of 150 bytes, the call fails and nothing is handed on.
    if (produced > entry.dataSize) {
      error = Describe(entry) + ": decompresses to more than its " + std::to_string(entry.dataSize) + " bytes";
      return false;
    }
    sink(std::string_view(reinterpret_cast<const char*>(out), got));
    if (result == LZMA_STREAM_END) break;
    if (result != LZMA_OK) {
      error = Describe(entry) + ": " + LzmaFailure(result);
      return false;
    }
  }
  // After stream end, avail_in counts the bytes within packedSize that the stream did not use.
  if (s.avail_in != 0) {
    error = Describe(entry) + ": " + std::to_string(s.avail_in) + " bytes follow its stream";
    return false;
  }
  if (produced != entry.dataSize) {
    error = Describe(entry) + ": decompresses to " + std::to_string(produced) + " bytes, not " +
            std::to_string(entry.dataSize);
    return false;
  }
  return true;
}

// The entry's stored bytes: the stream of a packed source, the block of a window or library.
bool StoredBytes(std::string_view payload, const PayloadEntry& entry, std::string_view& data, std::string& error) {
  // Only a source with a nonzero packedSize has a stream. A source without one stores 0 bytes, and
  // a window or library stores dataSize bytes.
  const bool packed = entry.table == PayloadTable::Source && entry.packedSize != 0;
  const std::uint32_t stored = packed ? entry.packedSize : entry.table == PayloadTable::Source ? 0 : entry.dataSize;
  if (!kvbytes::ByteReader::slice(payload, entry.dataOffset, stored, data)) {
    error = Describe(entry) + ": its " + std::to_string(stored) + " bytes at offset " +
            std::to_string(entry.dataOffset) + " lie outside the " + std::to_string(payload.size()) +
            "-byte payload";
    return false;
  }
  // Checked after the slice: a stream-less source is accepted only when it also claims no bytes.
  if (entry.table == PayloadTable::Source && !packed && entry.dataSize != 0) {
    error = Describe(entry) + ": has no stream for its " + std::to_string(entry.dataSize) + " bytes";
    return false;
  }
  return true;
}

}  // namespace

const char* TableName(PayloadTable table) {
  switch (table) {
    case PayloadTable::Source: return "source";
    case PayloadTable::Window: return "window";
    case PayloadTable::Library: return "library";
  }
  return "?";
}

// Cleared first, so after a failure entries holds only what was read before it.
bool ReadPayloadTables(std::string_view payload, std::vector<PayloadEntry>& entries, std::string& error) {
  entries.clear();
  kvbytes::ByteReader in(payload);
  std::uint32_t magic = 0, version = 0;
  if (!in.u32(magic) || !in.u32(version)) {
    error = "the payload is shorter than its two reserved words";
    return false;
  }
  if (magic != kvpayload::kMagic) {
    error = "the snapshot section holds no project payload: its first word is not the payload's magic";
    return false;
  }
  if (version != kvpayload::kFormatVersion) {
    error = "the payload has format version " + std::to_string(version) + "; this runtime reads version " +
            std::to_string(kvpayload::kFormatVersion);
    return false;
  }
  // The && chain reads the tables strictly in payload order and stops at the first that fails,
  // keeping its message.
  return ReadTable(in, PayloadTable::Source, entries, error) && ReadTable(in, PayloadTable::Window, entries, error) &&
         ReadTable(in, PayloadTable::Library, entries, error);
}

bool EntryChecksum(std::string_view payload, const PayloadEntry& entry, std::uint32_t& crc, std::string& error) {
  std::string_view data;
  if (!StoredBytes(payload, entry, data, error)) return false;
  // Windows, libraries and stream-less sources are summed as stored, so only a packed source's CRC
  // covers decompressed bytes.
  if (entry.table != PayloadTable::Source || entry.packedSize == 0) {
    crc = kvbytes::Crc32::Of(data);
    return true;
  }
  kvbytes::Crc32 sum;
  if (!DecodeStream(data, entry, [&](std::string_view piece) { sum.Add(piece); }, error)) return false;
  crc = sum.Value();
  return true;
}

bool EntryData(std::string_view payload, const PayloadEntry& entry, std::string& bytes, std::string& error) {
  bytes.clear();
  std::string_view data;
  if (!StoredBytes(payload, entry, data, error)) return false;
  if (entry.table != PayloadTable::Source || entry.packedSize == 0) {
    bytes.assign(data);
    return true;
  }
  // DecodeStream lets the appended output reach this size but never exceed it.
  bytes.reserve(entry.dataSize);
  if (DecodeStream(data, entry, [&](std::string_view piece) { bytes.append(piece); }, error)) return true;
  // A failed decode may already have appended pieces; clearing keeps bytes empty on failure.
  bytes.clear();
  return false;
}

// 48 bytes hold the three spaces, two decimal sizes of at most 10 digits each and the 8 hex
// digits, plus the terminator.
std::string ReportLine(const PayloadEntry& entry, std::uint32_t crc) {
  char numbers[48];
  std::snprintf(numbers, sizeof numbers, " %" PRIu32 " %" PRIu32 " %08" PRIx32, entry.dataSize, entry.packedSize, crc);
  return std::string(TableName(entry.table)) + ' ' + entry.name + numbers;
}

}  // namespace kvpayload
