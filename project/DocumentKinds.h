// The kinds of project documents, one row each: everything the program decides by kind asks
// this table, so that a new kind is its row, its editor and its build line.
#pragma once

#include <cstdint>
#include <string>

#include "project/ProjectItem.h"

// The tree's top-level folder a kind is listed under, in the order the tree shows them.
enum class TreeCategory { SourceFiles, DialogWindows, ExternalLibraries, Resources };
inline constexpr int kTreeCategoryCount = 4;

// The picture beside a document in the project tree.
enum class KindImage {
  Source,
  Dialog,
  Library,
  Version,
  Bitmap,
  OwnIcon,  // the file's own picture, where it has one at the tree's size; Bitmap's otherwise
};

// How a document's label is formed from its file name.
enum class LabelRule {
  FileName,   // "main.js"
  Stem,       // "Main" for Main.win
  LibraryDll, // "user32.dll" for user32.ext: the library the declarations stand for
  Fixed,      // the kind's fixedLabel: a file every project has
};

// How a name the user typed becomes a file name when a document is renamed.
enum class RenameRule {
  None,            // every project has this file under its own name
  AddUnlessThere,  // the extension is added unless the text ends with it
  AlwaysAdd,       // the extension is always added: the label shows the stem
  LibraryStem,     // a typed ".dll" or ".ext" is dropped and ".ext" added
};

// Which edit commands apply to an open document of the kind.
enum class EditCommands {
  None,
  Copy,       // only Copy: what is shown can be taken, not changed
  Clipboard,  // Cut, Copy, Paste and Delete
  Undo,       // the same and Undo
  Text,       // the same and Redo
};

// What a build does with a kind's files.
enum class BuildRole {
  Payload,      // packed into the payload, in the table payloadTable names
  VersionInfo,  // read into the version resource
  Icon,         // the executable's or the bundle's icon
  Bitmap,       // a bitmap resource
};

// What code assistance reads from a kind's files.
enum class AssistRole {
  None,
  Sources,       // global variables and functions
  Windows,       // the controls a dialog window names
  Declarations,  // the functions a library declares
};

struct DocumentKind {
  ProjectItemType type;
  const char* folder;       // its sub-folder of the project folder
  const char* extension;    // without the dot; empty where the file has a fixed name
  const char* listElement;  // the project file's list of these files; null where not listed
  TreeCategory category;
  KindImage image;
  LabelRule label;
  const char* fixedLabel;   // the label of a LabelRule::Fixed kind
  RenameRule rename;
  bool inUserFolders;       // may be placed in and dragged between the tree's own folders
  bool text;                // edited as text, its caret kept with its tab
  bool searched;            // find in files looks into it
  bool findReplace;         // Find and Replace works in it
  bool readOnly;            // viewed, never changed or saved
  bool rescansOnSave;       // saving it changes what code assistance knows
  AssistRole assist;
  EditCommands edit;
  BuildRole build;
  int payloadTable;         // the payload's table for a BuildRole::Payload kind, else -1
  const char* filterName;   // the open dialog's filter, null where no command opens it
  const char* filterPattern;
};

// The row of a kind; every ProjectItemType has one.
const DocumentKind& KindOf(ProjectItemType type);
// The kind stored as code (in the project file or a tab), or null for a code no kind has.
const DocumentKind* KindOfCode(std::int32_t code);
// Every kind, in the order of their codes.
const DocumentKind* KindsBegin();
const DocumentKind* KindsEnd();

// Sources and library declarations: the kinds edited as text, with a caret.
inline bool IsTextKind(ProjectItemType type) { return KindOf(type).text; }

// The kind whose files go into the payload's table, or null.
const DocumentKind* KindOfPayloadTable(int table);

// The file name that renaming a document of the kind to text gives it; empty where the kind
// cannot be renamed or the text leaves no name.
std::string RenamedFileName(const DocumentKind& kind, const std::string& text);
