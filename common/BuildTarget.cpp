/*
 * Linear lookups over kBuildTargets, by Engine number or by command-line name; the name helpers
 * return empty strings for unknown codes, and RuntimeTargetFor always yields a row.
 */
#include "common/BuildTarget.h"

const BuildTargetRow* FindBuildTarget(std::int32_t code) {
  for (const BuildTargetRow& row : kBuildTargets) {
    if (static_cast<std::int32_t>(row.target) == code) return &row;
  }
  return nullptr;
}

const BuildTargetRow& RuntimeTargetFor(std::int32_t code) {
  if (const BuildTargetRow* row = FindBuildTarget(code)) return *row;
  // For an unknown code, the row with the largest packEntry is used, and on a tie the earlier row
  // is kept. With the table as it is, code 7 gets the macOS row (entry 3).
  const BuildTargetRow* last = &kBuildTargets[0];
  for (const BuildTargetRow& row : kBuildTargets) {
    if (row.packEntry > last->packEntry) last = &row;
  }
  return *last;
}

bool IsKnownBuildTarget(std::int32_t code) { return FindBuildTarget(code) != nullptr; }

std::string TargetDisplayName(std::int32_t code) {
  const BuildTargetRow* row = FindBuildTarget(code);
  return row ? row->displayName : "";
}

std::string TargetCommandLineName(std::int32_t code) {
  const BuildTargetRow* row = FindBuildTarget(code);
  return row ? row->commandLineName : "";
}

std::int32_t TargetFromCommandLineName(const std::string& name) {
  for (const BuildTargetRow& row : kBuildTargets) {
    if (name == row.commandLineName) return static_cast<std::int32_t>(row.target);
  }
  // No row has 0 as its Engine number, so FindBuildTarget(0) returns null.
  return 0;
}
