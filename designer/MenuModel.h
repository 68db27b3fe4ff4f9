// KVMenuModel: the menu bar of a designed window while the menu editor works on it, without a
// window. It holds copies of the menu root's items as a tree whose nodes keep their address
// through every change, so that a tree view can show them; only NumberedItems() hands the
// result back, with the command ids numbered afresh.
//
// What each node allows: the root holds submenus only and is never renamed, moved or deleted;
// a submenu holds submenus, commands and separators; a separator's label is not its own and
// is not renamed. Labels and handlers are kept to what a .win line can hold, and submenus to
// the depth the file holds (KVWinFile::kMaxMenuDepth).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "designer/WinFile.h"

class KVMenuModel {
public:
  // One item and its place in the tree. The item's own children list stays empty: the node's
  // children hold them.
  class Node {
  public:
    KVMenuItem item;

    Node* Parent() const { return parent; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children; }

  private:
    friend class KVMenuModel;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
  };

  static constexpr const char* kSeparatorLabel = "---------------";
  static constexpr std::int32_t kFirstCommandId = 100;

  // The items of menuRoot, copied with id 0: ids are given only when the result is taken.
  explicit KVMenuModel(const KVMenuItem& menuRoot);

  Node& Root() { return root; }
  const Node& Root() const { return root; }

  bool CanAdd(const Node& parent, MenuItemKind kind) const;
  bool CanRename(const Node& node) const;
  // Deleting and moving: every node but the root.
  bool CanRemove(const Node& node) const { return !IsRoot(node); }

  // Appends a new item as parent's last child: a submenu "Submenu", a command "Menu Item"
  // with the fourth flag 1, or a separator. Null, with problem saying why, when refused.
  Node* Add(Node& parent, MenuItemKind kind, std::string& problem);
  bool Rename(Node& node, const std::string& text, std::string& problem);
  static bool SetHandler(KVMenuItem& command, const std::string& handler, std::string& problem);
  // Removes node and everything in it. Returns the node to select afterwards: its next
  // sibling, else its previous one, else its parent; null when refused.
  Node* Delete(Node& node);
  // Moves node, with everything in it, next to target under target's parent: before it or
  // after it. Refused for the root, next to the root, into node's own subtree (target being
  // node or inside it), and where its submenus would nest deeper than the file holds.
  bool Move(Node& node, Node& target, bool before, std::string& problem);

  // The menu as the menu root's children: every command numbered from 100 in tree order
  // (each submenu's items right after it), submenus and separators with id 0.
  std::vector<KVMenuItem> NumberedItems() const;

  // What a tree shows for the item: a separator shows a line of dashes.
  static std::string Label(const KVMenuItem& item);
  static bool Contains(const Node& top, const Node& node);

private:
  static bool IsRoot(const Node& node) { return node.parent == nullptr; }
  static void CopyLevel(const KVMenuItem& level, Node& into);
  // True when a subtree whose submenus nest height deep fits under parent.
  static bool FitsUnder(const Node& parent, int height, std::string& problem);
  static int Height(const Node& node);
  static void NumberLevel(const Node& level, KVMenuItem& into, std::int32_t& nextCommandId);
  // Takes node out of its parent's children, keeping it alive.
  static std::unique_ptr<Node> Detach(Node& node);
  static std::size_t IndexOf(const Node& node);

  Node root;
};
