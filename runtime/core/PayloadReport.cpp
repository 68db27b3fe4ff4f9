/*
 * Builds the --kv-report result. ReportPayload locates the executable's "snapshot" section and
 * turns each lookup failure into an error with its exit code; AddPayloadLines then reads the
 * payload tables and checksums each entry. AddResourceLines appends the version, product and icon
 * lines, and ReportText joins errors before lines. Every fault goes through Fail, so the report's
 * exit code is that of its first fault.
 */
#include "runtime/core/PayloadReport.h"

#include <cstdint>

#include "common/ByteIO.h"
#include "packaging/PayloadReader.h"
#include "packaging/PeSections.h"

namespace kvrt {

using kvpayload::PayloadEntry;

namespace {

constexpr std::uint16_t kIconType = 1;
constexpr std::uint64_t kGroupEntrySize = 14;

// GRPICONDIR: reserved 0, type 1, count, then count 14-byte GRPICONDIRENTRY records.
std::string IconCount(std::string_view group) {
  kvbytes::ByteReader in(group);
  std::uint16_t reserved = 0, type = 0, count = 0;
  // The count is used only if the reader can also skip count 14-byte records after the 6-byte
  // header, so a group of 2 icons needs 6 + 28 = 34 bytes. The product is 64-bit, so even a count
  // of 65535 cannot overflow it.
  if (!in.u16(reserved) || !in.u16(type) || !in.u16(count) || reserved != 0 || type != kIconType ||
      !in.skip(kGroupEntrySize * count)) {
    return "malformed";
  }
  return std::to_string(count);
}

void Fail(PayloadReport& report, int code, std::string message) {
  report.errors.push_back(std::move(message));
  // Later faults add their messages but keep the first fault's code.
  if (report.exitCode == kExitOk) report.exitCode = code;
}

}  // namespace

PayloadReport ReportPayload(std::string_view image) {
  PayloadReport report;
  std::string_view payload;
  switch (kvpayload::FindSection(image, "snapshot", payload)) {
    case kvpayload::SectionLookup::Found: break;
    case kvpayload::SectionLookup::NotFound:
      Fail(report, kExitNoSnapshot, "this executable has no snapshot section: it carries no project");
      return report;
    case kvpayload::SectionLookup::NotAnImage:
      Fail(report, kExitDamaged, "this executable's PE headers cannot be read");
      return report;
    case kvpayload::SectionLookup::OutsideFile:
      Fail(report, kExitDamaged, "the snapshot section runs past the end of the file");
      return report;
  }

  AddPayloadLines(report, payload);
  return report;
}

void AddPayloadLines(PayloadReport& report, std::string_view payload) {
  std::vector<PayloadEntry> entries;
  std::string error;
  if (!kvpayload::ReadPayloadTables(payload, entries, error)) {
    Fail(report, kExitDamaged, error);
    return;
  }
  // A failed checksum does not end the loop. Each damaged entry gets its own message, and the good
  // entries still give lines.
  for (const PayloadEntry& entry : entries) {
    std::uint32_t crc = 0;
    if (kvpayload::EntryChecksum(payload, entry, crc, error)) {
      report.lines.push_back(kvpayload::ReportLine(entry, crc));
    } else {
      Fail(report, kExitDamaged, error);
    }
  }
}

void AddResourceLines(PayloadReport& report, const std::string& fileVersion, const std::string& productName,
                      const std::string_view* iconGroup) {
  report.lines.push_back("version " + fileVersion);
  report.lines.push_back("product " + productName);
  report.lines.push_back("icons " + (iconGroup ? IconCount(*iconGroup) : std::string("0")));
}

std::string ReportText(const PayloadReport& report, std::string_view lineBreak) {
  std::string text;
  for (const std::string& error : report.errors) text.append(error).append(lineBreak);
  for (const std::string& line : report.lines) text.append(line).append(lineBreak);
  return text;
}

}  // namespace kvrt
