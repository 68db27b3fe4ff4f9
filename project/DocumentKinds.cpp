/*
 * A constant table with one row per document kind, plus lookups over it. A row can be found by its
 * stored code, by its ProjectItemType, or by its payload table. RenamedFileName applies the row's
 * rename rule to text the user typed.
 */
#include "project/DocumentKinds.h"

#include <iterator>

#include "common/Text.h"

namespace {

using Type = ProjectItemType;

// Rows in the order of the stored codes, so a code is its row's index.
constexpr DocumentKind kKinds[] = {
    {Type::SourceFile, "Source Files", "js", "SourceFiles", TreeCategory::SourceFiles, KindImage::Source,
     LabelRule::FileName, nullptr, RenameRule::AddUnlessThere, true, true, true, true, false, true,
     AssistRole::Sources, EditCommands::Text, BuildRole::Payload, 0, "Source File", "*.js"},
    {Type::DialogWindow, "Dialog Windows", "win", "WindowFiles", TreeCategory::DialogWindows, KindImage::Dialog,
     LabelRule::Stem, nullptr, RenameRule::AlwaysAdd, false, false, false, false, false, true,
     AssistRole::Windows, EditCommands::Clipboard, BuildRole::Payload, 1, "Dialog Window", "*.win"},
    {Type::ExternalLibrary, "External Libraries", "ext", "LibraryFiles", TreeCategory::ExternalLibraries,
     KindImage::Library, LabelRule::LibraryDll, nullptr, RenameRule::LibraryStem, false, true, true, false, false,
     false, AssistRole::Declarations, EditCommands::Text, BuildRole::Payload, 2, "External Library", "*.ext"},
    {Type::VersionInfo, "Resources", "", nullptr, TreeCategory::Resources, KindImage::Version, LabelRule::Fixed,
     "Version Info", RenameRule::None, false, false, false, false, false, false, AssistRole::None, EditCommands::Undo,
     BuildRole::VersionInfo, -1, nullptr, nullptr},
    {Type::Icon, "Resources", "ico", nullptr, TreeCategory::Resources, KindImage::OwnIcon, LabelRule::Fixed, "Icon",
     RenameRule::None, false, false, false, false, false, false, AssistRole::None, EditCommands::Copy, BuildRole::Icon, -1, nullptr,
     nullptr},
    {Type::Bitmap, "Resources", "bmp", "BitmapFiles", TreeCategory::Resources, KindImage::Bitmap,
     LabelRule::FileName, nullptr, RenameRule::AddUnlessThere, false, false, false, false, true, false,
     AssistRole::None, EditCommands::None, BuildRole::Bitmap, -1, "Bitmap", "*.bmp"},
};

}  // namespace

const DocumentKind* KindOfCode(std::int32_t code) {
  // A code read from a file may be anything, so out-of-range codes give null instead of reading
  // past the table.
  if (code < 0 || code >= static_cast<std::int32_t>(std::size(kKinds))) return nullptr;
  return &kKinds[code];
}

const DocumentKind& KindOf(ProjectItemType type) {
  return kKinds[static_cast<std::size_t>(type)];
}

const DocumentKind* KindsBegin() { return std::begin(kKinds); }
const DocumentKind* KindsEnd() { return std::end(kKinds); }

// Only Payload rows are searched. A table number no such row has, including -1, gives null.
const DocumentKind* KindOfPayloadTable(int table) {
  for (const DocumentKind& kind : kKinds) {
    if (kind.build == BuildRole::Payload && kind.payloadTable == table) return &kind;
  }
  return nullptr;
}

std::string RenamedFileName(const DocumentKind& kind, const std::string& text) {
  const std::string extension = std::string(".") + kind.extension;
  switch (kind.rename) {
    case RenameRule::None:
      return {};
    case RenameRule::AddUnlessThere:
      return kvtext::EndsWithNoCase(text, extension) ? text : text + extension;
    case RenameRule::AlwaysAdd:
      return text + extension;
    case RenameRule::LibraryStem: {
      std::string stem = text;
      if (kvtext::EndsWithNoCase(stem, ".dll") || kvtext::EndsWithNoCase(stem, extension)) {
        // ".dll" and ".ext" are both four characters long. So "user32.DLL" becomes "user32.ext",
        // "user32.ext" stays as it is, and ".dll" alone leaves an empty stem and so no name.
        stem.resize(stem.size() - 4);
      }
      return stem.empty() ? std::string() : stem + extension;
    }
  }
  return {};
}
