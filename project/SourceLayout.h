// The user's arrangement of the project's source files: folders of their own below Source
// Files, nested as deep as the user likes, each holding files and folders in the order the
// user gave them, and each open or closed. The project tree shows it and sends every change
// the user makes through it; the project file keeps it as its Layout element.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "project/ProjectViewState.h"

class SourceLayout {
public:
  using Id = std::uint32_t;
  // Source Files itself: the folder everything else is in.
  static constexpr Id kSourceFiles = 0;
  static constexpr Id kNone = ~Id{0};

  enum class Refusal {
    None,
    Unknown,         // no such entry
    NotAFolder,      // a place that is not a folder (or Source Files)
    NotAFile,        // only files move; Source Files cannot be renamed or removed
    BlankLabel,      // a folder label of nothing but spaces
    FolderNotEmpty,  // a folder is removed only when it holds nothing
    AlreadyThere,    // a drop that would leave everything where it is
  };

  SourceLayout();

  // Everything but Source Files goes.
  void Clear();

  // A new entry at the end of parent, or kNone (with why set) when parent is no folder or
  // the label is blank.
  Id AddFolder(Id parent, const std::string& label, Refusal* why = nullptr);
  Id AddFile(Id parent, const std::string& name, Refusal* why = nullptr);

  // A folder's label: any text with something other than spaces and tabs.
  static Refusal FolderLabelRefusal(const std::string& label);
  Refusal RenameFolder(Id folder, const std::string& label);
  // A file's name follows the project's own rename of it.
  Refusal RenameFile(Id file, const std::string& name);

  // Takes a file, or a folder that holds nothing, out of the layout.
  Refusal Remove(Id entry);
  // Why Remove(entry) would refuse, without removing it.
  Refusal RemoveRefusal(Id entry) const;

  // Moves a file as a drop onto target does: onto a folder (or Source Files) it becomes the
  // folder's first entry; onto another file it goes before that file when above, after it
  // otherwise. Dropped onto itself or onto the folder it is in, nothing moves.
  Refusal DropFile(Id file, Id target, bool above);

  void SetExpanded(Id folder, bool expanded);

  bool Contains(Id entry) const { return nodes.count(entry) != 0; }
  bool IsFolder(Id entry) const;
  bool IsFile(Id entry) const { return Contains(entry) && !IsFolder(entry); }
  bool IsExpanded(Id folder) const;
  const std::string& NameOf(Id entry) const;
  Id ParentOf(Id entry) const;
  // A folder's entries in order (none for a file or an unknown entry).
  const std::vector<Id>& ChildrenOf(Id folder) const;
  // The entry just before entry in its folder, kNone for the first one.
  Id PreviousOf(Id entry) const;

  // The arrangement below Source Files, as the project file keeps it.
  std::vector<LayoutEntry> Entries() const;

private:
  struct Node {
    Id parent = kNone;
    bool folder = false;
    bool expanded = false;
    std::string name;
    std::vector<Id> children;
  };

  Id insert(Id parent, std::size_t index, bool folder, const std::string& name);
  void detach(Id entry);
  std::vector<LayoutEntry> entriesBelow(Id folder) const;

  std::map<Id, Node> nodes;
  Id nextId = 1;
};
