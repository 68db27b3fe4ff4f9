/*
 * Keeps the arrangement as a map from Id to Node: each node records its parent, and a folder keeps
 * the ordered ids of its entries, which alone fix their order. Every change goes through insert
 * and detach, which keep a node's parent field and its folder's list in step. Lookups of an
 * unknown id give kNone, an empty name or an empty list instead of failing. Entries turns the tree
 * below Source Files into LayoutEntry values for the project file.
 */
#include "project/SourceLayout.h"

#include <algorithm>

SourceLayout::SourceLayout() { Clear(); }

// nextId is not reset, and Source Files comes back as id 0, collapsed and with no entries.
void SourceLayout::Clear() {
  nodes.clear();
  Node& sourceFiles = nodes[kSourceFiles];
  sourceFiles.folder = true;
  sourceFiles.name = "Source Files";
}

bool SourceLayout::IsFolder(Id entry) const {
  const auto found = nodes.find(entry);
  return found != nodes.end() && found->second.folder;
}

bool SourceLayout::IsExpanded(Id folder) const {
  const auto found = nodes.find(folder);
  return found != nodes.end() && found->second.expanded;
}

const std::string& SourceLayout::NameOf(Id entry) const {
  static const std::string kNoName;
  const auto found = nodes.find(entry);
  return found == nodes.end() ? kNoName : found->second.name;
}

SourceLayout::Id SourceLayout::ParentOf(Id entry) const {
  const auto found = nodes.find(entry);
  return found == nodes.end() ? kNone : found->second.parent;
}

const std::vector<SourceLayout::Id>& SourceLayout::ChildrenOf(Id folder) const {
  static const std::vector<Id> kNoChildren;
  const auto found = nodes.find(folder);
  return found == nodes.end() ? kNoChildren : found->second.children;
}

// Source Files and unknown entries have parent kNone, whose list is empty, so they get kNone; with
// siblings [5, 7, 9], 7 gives 5 and 5 gives kNone.
SourceLayout::Id SourceLayout::PreviousOf(Id entry) const {
  const std::vector<Id>& siblings = ChildrenOf(ParentOf(entry));
  const auto at = std::find(siblings.begin(), siblings.end(), entry);
  return at == siblings.end() || at == siblings.begin() ? kNone : *(at - 1);
}

// nodes[parent] would create a node for an unknown parent, so callers check IsFolder first. An
// index past the end, such as 10 among 3 siblings, appends.
SourceLayout::Id SourceLayout::insert(Id parent, std::size_t index, bool folder, const std::string& name) {
  const Id id = nextId++;
  Node& node = nodes[id];
  node.parent = parent;
  node.folder = folder;
  node.name = name;
  std::vector<Id>& siblings = nodes[parent].children;
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), id);
  return id;
}

// Only unlinks the entry from its folder's list; the node stays in the map with its old parent, so
// the caller either erases it or sets a new parent.
void SourceLayout::detach(Id entry) {
  std::vector<Id>& siblings = nodes[nodes[entry].parent].children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), entry), siblings.end());
}

SourceLayout::Refusal SourceLayout::FolderLabelRefusal(const std::string& label) {
  // An empty label has no such character either, so it is blank too, while a newline counts as
  // content.
  return label.find_first_not_of(" \t") == std::string::npos ? Refusal::BlankLabel : Refusal::None;
}

SourceLayout::Id SourceLayout::AddFolder(Id parent, const std::string& label, Refusal* why) {
  // A parent that is not a folder is reported before a blank label; neither add checks for
  // duplicate names.
  Refusal refusal = IsFolder(parent) ? FolderLabelRefusal(label) : Refusal::NotAFolder;
  if (why) *why = refusal;
  return refusal == Refusal::None ? insert(parent, ChildrenOf(parent).size(), true, label) : kNone;
}

SourceLayout::Id SourceLayout::AddFile(Id parent, const std::string& name, Refusal* why) {
  const Refusal refusal = IsFolder(parent) ? Refusal::None : Refusal::NotAFolder;
  if (why) *why = refusal;
  return refusal == Refusal::None ? insert(parent, ChildrenOf(parent).size(), false, name) : kNone;
}

SourceLayout::Refusal SourceLayout::RenameFolder(Id folder, const std::string& label) {
  if (!Contains(folder)) return Refusal::Unknown;
  if (!IsFolder(folder) || folder == kSourceFiles) return Refusal::NotAFolder;
  const Refusal refusal = FolderLabelRefusal(label);
  if (refusal == Refusal::None) nodes[folder].name = label;
  return refusal;
}

SourceLayout::Refusal SourceLayout::RenameFile(Id file, const std::string& name) {
  if (!Contains(file)) return Refusal::Unknown;
  if (IsFolder(file)) return Refusal::NotAFile;
  nodes[file].name = name;
  return Refusal::None;
}

SourceLayout::Refusal SourceLayout::RemoveRefusal(Id entry) const {
  if (!Contains(entry)) return Refusal::Unknown;
  if (entry == kSourceFiles) return Refusal::NotAFile;
  return IsFolder(entry) && !ChildrenOf(entry).empty() ? Refusal::FolderNotEmpty : Refusal::None;
}

SourceLayout::Refusal SourceLayout::Remove(Id entry) {
  const Refusal refusal = RemoveRefusal(entry);
  if (refusal != Refusal::None) return refusal;
  // detach must run before erase, because it reads the entry's parent from its node.
  detach(entry);
  nodes.erase(entry);
  return Refusal::None;
}

SourceLayout::Refusal SourceLayout::DropFile(Id file, Id target, bool above) {
  if (!Contains(file) || !Contains(target)) return Refusal::Unknown;
  if (IsFolder(file)) return Refusal::NotAFile;
  if (file == target) return Refusal::AlreadyThere;
  if (IsFolder(target)) {
    // A file already in the target folder counts as there even when it is not the first entry.
    if (ParentOf(file) == target) return Refusal::AlreadyThere;
    detach(file);
    nodes[target].children.insert(nodes[target].children.begin(), file);
    nodes[file].parent = target;
    return Refusal::None;
  }
  // Detaching first means the position is found without the file: with [a, b, c], dropping a below
  // c gives [b, c, a], and dropping b above c gives [a, b, c] again but returns None.
  detach(file);
  const Id parent = ParentOf(target);
  std::vector<Id>& siblings = nodes[parent].children;
  auto at = std::find(siblings.begin(), siblings.end(), target);
  if (!above) ++at;
  siblings.insert(at, file);
  nodes[file].parent = parent;
  return Refusal::None;
}

void SourceLayout::SetExpanded(Id folder, bool expanded) {
  if (IsFolder(folder)) nodes[folder].expanded = expanded;
}

std::vector<LayoutEntry> SourceLayout::Entries() const { return entriesBelow(kSourceFiles); }

// The expanded flags are not carried into the result.
std::vector<LayoutEntry> SourceLayout::entriesBelow(Id folder) const {
  std::vector<LayoutEntry> entries;
  for (const Id child : ChildrenOf(folder)) {
    LayoutEntry entry;
    entry.name = NameOf(child);
    entry.folder = IsFolder(child);
    if (entry.folder) entry.children = entriesBelow(child);
    entries.push_back(std::move(entry));
  }
  return entries;
}
