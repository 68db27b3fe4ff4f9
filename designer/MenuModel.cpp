/*
 * Copies the menu root's items into a tree of owned nodes and edits it on the menu editor's
 * behalf. Every edit checks what the node allows and how deep submenus would nest; when refused,
 * it fills problem and leaves the tree unchanged. Labels and handlers are tested on a copy
 * formatted as a file line before they are kept. Moves detach a node's unique_ptr and reinsert it,
 * so a node keeps its address, and NumberedItems rebuilds plain items with fresh command ids in
 * one walk.
 */
#include "designer/MenuModel.h"

#include <algorithm>
#include <utility>

#include "designer/MenuLine.h"

namespace {

// The item's line as the file would hold it with the longest id the table hands out.
bool Storable(const KVMenuItem& item, std::string& problem) {
  // The probe is a copy, so the item keeps its own id; separators have no line of their own and
  // always pass.
  KVMenuItem probe = item;
  probe.id = KVIdTable::kSize - 1;
  std::string line;
  if (item.kind == MenuItemKind::Submenu) return kvwinfile::FormatSubmenu(probe, line, problem);
  if (item.kind == MenuItemKind::Command) return kvwinfile::FormatCommand(probe, line, problem);
  return true;
}

}  // namespace

KVMenuModel::KVMenuModel(const KVMenuItem& menuRoot) {
  root.item.kind = MenuItemKind::Submenu;
  CopyLevel(menuRoot, root);
}

// Each copy has its children list emptied and id 0; the recursion fills the new node's children
// instead, and sets each parent link before going deeper.
void KVMenuModel::CopyLevel(const KVMenuItem& level, Node& into) {
  for (const KVMenuItem& child : level.children) {
    auto node = std::make_unique<Node>();
    node->item = child;
    node->item.children.clear();
    node->item.id = 0;
    node->parent = &into;
    CopyLevel(child, *node);
    into.children.push_back(std::move(node));
  }
}

bool KVMenuModel::FitsUnder(const Node& parent, int height, std::string& problem) {
  // Counts parent and every ancestor below the root: a submenu (height 1) added under a top-level
  // submenu gives 1 + 1 = 2, since the loop stops at the root.
  int depth = height;
  for (const Node* above = &parent; !IsRoot(*above); above = above->parent) ++depth;
  if (depth <= KVWinFile::kMaxMenuDepth) return true;
  problem = "submenus nest at most " + std::to_string(KVWinFile::kMaxMenuDepth) + " deep";
  return false;
}

int KVMenuModel::Height(const Node& node) {
  // Commands and separators add no nesting; an empty submenu has height 1, and a submenu holding
  // one empty submenu has height 2.
  if (node.item.kind != MenuItemKind::Submenu) return 0;
  int below = 0;
  for (const auto& child : node.children) below = std::max(below, Height(*child));
  return below + 1;
}

bool KVMenuModel::CanAdd(const Node& parent, MenuItemKind kind) const {
  // The root takes only submenus; below it, only a submenu takes children, and of any kind.
  if (IsRoot(parent)) return kind == MenuItemKind::Submenu;
  return parent.item.kind == MenuItemKind::Submenu;
}

bool KVMenuModel::CanRename(const Node& node) const {
  return !IsRoot(node) && node.item.kind != MenuItemKind::Separator;
}

KVMenuModel::Node* KVMenuModel::Add(Node& parent, MenuItemKind kind, std::string& problem) {
  if (!CanAdd(parent, kind)) {
    problem = IsRoot(parent) ? "the menu bar holds submenus only" : "only a submenu holds items";
    return nullptr;
  }
  // Only a new submenu can deepen the nesting, so commands and separators skip the depth check.
  if (kind == MenuItemKind::Submenu && !FitsUnder(parent, 1, problem)) return nullptr;
  auto node = std::make_unique<Node>();
  node->item.kind = kind;
  switch (kind) {
    case MenuItemKind::Submenu: node->item.text = "Submenu"; break;
    case MenuItemKind::Command:
      node->item.text = "Menu Item";
      node->item.fourthFlag = 1;
      break;
    case MenuItemKind::Separator: node->item.text = kSeparatorLabel; break;
  }
  node->parent = &parent;
  parent.children.push_back(std::move(node));
  // The node lives on the heap behind its unique_ptr, so this pointer stays valid when the vector
  // grows.
  return parent.children.back().get();
}

bool KVMenuModel::Rename(Node& node, const std::string& text, std::string& problem) {
  if (!CanRename(node)) {
    problem = "this item has no label of its own";
    return false;
  }
  // Tested on a copy, so a refused label leaves the node as it was.
  KVMenuItem candidate = node.item;
  candidate.text = text;
  if (!Storable(candidate, problem)) return false;
  node.item.text = text;
  return true;
}

bool KVMenuModel::SetHandler(KVMenuItem& command, const std::string& handler, std::string& problem) {
  if (command.kind != MenuItemKind::Command) {
    problem = "only a command calls a handler";
    return false;
  }
  KVMenuItem candidate = command;
  candidate.handler = handler;
  if (!Storable(candidate, problem)) return false;
  command.handler = handler;
  return true;
}

// The node must have a parent, so it is never called for the root; a node inserted by this model
// is always among its parent's children.
std::size_t KVMenuModel::IndexOf(const Node& node) {
  const auto& siblings = node.parent->children;
  const auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& child) { return child.get() == &node; });
  return static_cast<std::size_t>(at - siblings.begin());
}

std::unique_ptr<KVMenuModel::Node> KVMenuModel::Detach(Node& node) {
  auto& siblings = node.parent->children;
  const auto at = siblings.begin() + static_cast<std::ptrdiff_t>(IndexOf(node));
  std::unique_ptr<Node> taken = std::move(*at);
  siblings.erase(at);
  return taken;
}

KVMenuModel::Node* KVMenuModel::Delete(Node& node) {
  if (!CanRemove(node)) return nullptr;
  Node& parent = *node.parent;
  // The index is taken before detaching: the next sibling then slides into it. Deleting the middle
  // of three selects the former third; deleting the last of two selects the first; deleting an
  // only child returns the parent. The detached unique_ptr is dropped here, destroying the whole
  // subtree.
  const std::size_t index = IndexOf(node);
  Detach(node);
  if (index < parent.children.size()) return parent.children[index].get();
  if (index > 0) return parent.children[index - 1].get();
  return &parent;
}

bool KVMenuModel::Contains(const Node& top, const Node& node) {
  // A node counts as inside itself, so moving a node next to itself is refused too.
  for (const Node* at = &node; at; at = at->parent) {
    if (at == &top) return true;
  }
  return false;
}

bool KVMenuModel::Move(Node& node, Node& target, bool before, std::string& problem) {
  if (!CanRemove(node) || !CanRemove(target)) {
    problem = "the menu bar itself neither moves nor has siblings";
    return false;
  }
  // The node would be taken away together with where it was to go.
  if (Contains(node, target)) {
    problem = "a submenu cannot be moved into itself";
    return false;
  }
  Node& parent = *target.parent;
  // Checked before detaching, so a refusal leaves the tree as it was.
  if (!FitsUnder(parent, Height(node), problem)) return false;
  std::unique_ptr<Node> moving = Detach(node);
  // Taken after the detach, because a node moved from earlier in the same parent shifts target
  // down one: for A, B, C, moving A after C gives IndexOf(C) = 1, then 2, giving B, C, A.
  const std::size_t at = IndexOf(target) + (before ? 0 : 1);
  moving->parent = &parent;
  parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(at), std::move(moving));
  return true;
}

void KVMenuModel::NumberLevel(const Node& level, KVMenuItem& into, std::int32_t& nextCommandId) {
  for (const auto& child : level.children) {
    KVMenuItem item = child->item;
    // The counter is shared through the recursion by reference, so numbering runs in tree order:
    // File holding Open and Save, then Edit holding Cut, gives 100, 101, 102.
    item.id = item.kind == MenuItemKind::Command ? nextCommandId++ : 0;
    NumberLevel(*child, item, nextCommandId);
    into.children.push_back(std::move(item));
  }
}

std::vector<KVMenuItem> KVMenuModel::NumberedItems() const {
  KVMenuItem menu;
  // The local item only gathers the top level; its children become the result.
  std::int32_t nextCommandId = kFirstCommandId;
  NumberLevel(root, menu, nextCommandId);
  return std::move(menu.children);
}

std::string KVMenuModel::Label(const KVMenuItem& item) {
  return item.kind == MenuItemKind::Separator ? kSeparatorLabel : item.text;
}
