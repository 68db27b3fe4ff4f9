/*
 * Checks KVMenuModel, the editable tree the window designer builds from a menu. The model copies a
 * KVMenuItem tree into nodes, each holding its item and a link to its parent. It offers add,
 * delete, move, rename and handler edits, with rules for what each kind of node allows. Refused
 * edits return null or false, fill in a problem text and leave the tree unchanged. NumberedItems
 * gives the tree back as items with command ids assigned in tree order, and the last test writes
 * those items to a KVWinFile to show that every accepted edit can be saved.
 */
#include "designer/MenuModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Node = KVMenuModel::Node;

KVMenuItem Submenu(const std::string& text, std::vector<KVMenuItem> children) {
  KVMenuItem item;
  item.kind = MenuItemKind::Submenu;
  item.text = text;
  item.children = std::move(children);
  return item;
}

// Each command gets the handler "on" plus its text and fourthFlag 1, so copies can be checked
// field by field.
KVMenuItem Command(std::int32_t id, const std::string& text) {
  KVMenuItem item;
  item.kind = MenuItemKind::Command;
  item.id = id;
  item.text = text;
  item.handler = "on" + text;
  item.fourthFlag = 1;
  return item;
}

KVMenuItem Separator() {
  KVMenuItem item;
  item.kind = MenuItemKind::Separator;
  return item;
}

// File{Open,Exit} Edit{Copy,-,Find{Next}}
KVMenuItem SampleMenu() {
  // The root is an unnamed submenu. File's commands have the ids 300 and 7 and Next has none,
  // which shows the model numbering over whatever ids came in.
  return Submenu("", {Submenu("File", {Command(300, "Open"), Command(7, "Exit")}),
                      Submenu("Edit", {Command(301, "Copy"), Separator(), Submenu("Find", {Command(0, "Next")})})});
}

// "File{Open#100,Exit#101}" for comparing menus at a glance; ids only where given.
std::string Describe(const std::vector<KVMenuItem>& items) {
  std::string text;
  for (const KVMenuItem& item : items) {
    if (!text.empty()) text += ",";
    // Items are printed by label, so a separator shows as "-"; the node overload below decides by
    // kind instead.
    text += KVMenuModel::Label(item) == KVMenuModel::kSeparatorLabel ? "-" : item.text;
    // Only nonzero ids are printed, so nodes, whose ids are 0, compare without them.
    if (item.id != 0) text += "#" + std::to_string(item.id);
    if (item.kind == MenuItemKind::Submenu) text += "{" + Describe(item.children) + "}";
  }
  return text;
}

std::string Describe(const Node& level) {
  std::string text;
  for (const auto& child : level.Children()) {
    if (!text.empty()) text += ",";
    text += child->item.kind == MenuItemKind::Separator ? "-" : child->item.text;
    if (child->item.kind == MenuItemKind::Submenu) text += "{" + Describe(*child) + "}";
  }
  return text;
}

// The node with the label, "-" for the first separator, "" for the root.
Node* Find(Node& from, const std::string& label) {
  // An empty label names the node the search starts from.
  if (label.empty()) return &from;
  // The search goes depth first, each child before its own children, so the first match in tree
  // order is returned.
  for (const auto& child : from.Children()) {
    const bool separator = child->item.kind == MenuItemKind::Separator;
    if ((separator && label == "-") || (!separator && child->item.text == label)) return child.get();
    if (Node* inside = Find(*child, label)) return inside;
  }
  return nullptr;
}

TEST(MenuModel, CopiesTheMenuAndNumbersItsCommandsFrom100InTreeOrder) {
  const KVMenuItem menu = SampleMenu();
  KVMenuModel model(menu);
  EXPECT_EQ("File{Open,Exit},Edit{Copy,-,Find{Next}}", Describe(model.Root()));
  // The model clears every command id in its nodes; ids come back only from NumberedItems.
  for (const char* label : {"Open", "Exit", "Copy", "Next"}) EXPECT_EQ(0, Find(model.Root(), label)->item.id) << label;
  const Node* copy = Find(model.Root(), "Copy");
  EXPECT_EQ("onCopy", copy->item.handler);
  EXPECT_EQ(1, copy->item.fourthFlag);
  EXPECT_TRUE(copy->item.children.empty());

  // Numbering starts at 100 and counts commands only, in depth-first order, so Next inside Find
  // gets 103. Separators and submenus get no id.
  EXPECT_EQ("File{Open#100,Exit#101},Edit{Copy#102,-,Find{Next#103}}", Describe(model.NumberedItems()));
  // The input menu keeps its own ids, 300, 7 and 301, after the model was built from it.
  EXPECT_EQ("File{Open#300,Exit#7},Edit{Copy#301,-,Find{Next}}", Describe(menu.children)) << "the menu is a copy";
}

TEST(MenuModel, WhatEachNodeAllows) {
  struct Case {
    const char* node;
    bool submenu, command, separator;  // can be added under it
    bool rename, remove;
  };
  // The root takes only submenus and can be neither renamed nor removed. A submenu takes every
  // kind. Commands and separators take nothing, and a separator can be removed but not renamed.
  const Case cases[] = {
      {"", true, false, false, false, false},
      {"Edit", true, true, true, true, true},
      {"Copy", false, false, false, true, true},
      {"-", false, false, false, false, true},
  };
  KVMenuModel model(SampleMenu());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    const Node& node = *Find(model.Root(), c.node);
    EXPECT_EQ(c.submenu, model.CanAdd(node, MenuItemKind::Submenu));
    EXPECT_EQ(c.command, model.CanAdd(node, MenuItemKind::Command));
    EXPECT_EQ(c.separator, model.CanAdd(node, MenuItemKind::Separator));
    EXPECT_EQ(c.rename, model.CanRename(node));
    EXPECT_EQ(c.remove, model.CanRemove(node));
  }
}

TEST(MenuModel, AddAppendsANewItemOfItsKindAsTheLastChild) {
  struct Case {
    const char* parent;
    MenuItemKind kind;
    const char* after;  // the menu afterwards, or nullptr when refused
  };
  // A new submenu is labelled "Submenu" and a new command "Menu Item". The refused cases are a
  // command at the root, anything under a command and anything under a separator.
  const Case cases[] = {
      {"", MenuItemKind::Submenu, "File{Open,Exit},Edit{Copy,-,Find{Next}},Submenu{}"},
      {"Find", MenuItemKind::Command, "File{Open,Exit},Edit{Copy,-,Find{Next,Menu Item}}"},
      {"File", MenuItemKind::Separator, "File{Open,Exit,-},Edit{Copy,-,Find{Next}}"},
      {"", MenuItemKind::Command, nullptr},
      {"Open", MenuItemKind::Submenu, nullptr},
      {"-", MenuItemKind::Separator, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + " " + std::to_string(static_cast<int>(c.kind)));
    KVMenuModel model(SampleMenu());
    Node& parent = *Find(model.Root(), c.parent);
    std::string problem;
    const Node* added = model.Add(parent, c.kind, problem);
    // A refused add must report why and leave the tree as it was.
    if (!c.after) {
      EXPECT_EQ(nullptr, added);
      EXPECT_FALSE(problem.empty());
      EXPECT_EQ("File{Open,Exit},Edit{Copy,-,Find{Next}}", Describe(model.Root()));
      continue;
    }
    ASSERT_NE(nullptr, added);
    // The new node is linked to its parent and placed last among that parent's children.
    EXPECT_EQ(&parent, added->Parent());
    EXPECT_EQ(added, parent.Children().back().get());
    EXPECT_EQ(c.after, Describe(model.Root()));
  }

  KVMenuModel model(SampleMenu());
  std::string problem;
  // A new command starts with fourthFlag 1, no handler, no accelerator key and no modifier.
  const KVMenuItem& command = model.Add(*Find(model.Root(), "File"), MenuItemKind::Command, problem)->item;
  EXPECT_EQ(1, command.fourthFlag);
  EXPECT_EQ("", command.handler + command.accelKey);
  EXPECT_EQ(0, command.ctrl + command.shift + command.alt);
  // A new separator's label is fifteen dashes.
  EXPECT_EQ("---------------",
            KVMenuModel::Label(model.Add(*Find(model.Root(), "File"), MenuItemKind::Separator, problem)->item));
}

TEST(MenuModel, DeleteTakesTheSubtreeAndNamesTheNextSiblingElseThePreviousElseTheParent) {
  struct Case {
    const char* node;
    const char* selected;  // "" for the root; nullptr when refused
    const char* after;
  };
  // Deleting Open selects Exit, its next sibling. Deleting Find, the last child of Edit, selects
  // the separator before it, and deleting Next, an only child, selects its parent Find. The root
  // cannot be deleted, so that case gives null.
  const Case cases[] = {
      {"Open", "Exit", "File{Exit},Edit{Copy,-,Find{Next}}"},
      {"-", "Find", "File{Open,Exit},Edit{Copy,Find{Next}}"},
      {"Find", "-", "File{Open,Exit},Edit{Copy,-}"},
      {"Next", "Find", "File{Open,Exit},Edit{Copy,-,Find{}}"},
      {"Edit", "File", "File{Open,Exit}"},
      {"", nullptr, "File{Open,Exit},Edit{Copy,-,Find{Next}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    KVMenuModel model(SampleMenu());
    // Find runs after the delete, so the expected node is one still in the tree.
    const Node* next = model.Delete(*Find(model.Root(), c.node));
    EXPECT_EQ(c.selected ? Find(model.Root(), c.selected) : nullptr, next);
    EXPECT_EQ(c.after, Describe(model.Root()));
  }
  // When the only child of the root is deleted, the root itself becomes the selection.
  KVMenuModel model(Submenu("", {Submenu("Only", {})}));
  EXPECT_EQ(&model.Root(), model.Delete(*Find(model.Root(), "Only")));
}

TEST(MenuModel, MovePlacesTheNodeBeforeOrAfterItsTargetButNeverIntoItself) {
  struct Case {
    const char* node;
    const char* target;
    bool before;
    const char* after;  // nullptr when refused
  };
  // A node can move across parents together with its subtree; Next moved before File lands at the
  // root level. Refused moves are Edit next to Next inside itself, Edit next to itself, moving the
  // root, and using the root as the target.
  const Case cases[] = {
      {"Copy", "Exit", true, "File{Open,Copy,Exit},Edit{-,Find{Next}}"},
      {"Open", "Exit", false, "File{Exit,Open},Edit{Copy,-,Find{Next}}"},
      {"Exit", "Open", true, "File{Exit,Open},Edit{Copy,-,Find{Next}}"},
      {"Find", "Exit", false, "File{Open,Exit,Find{Next}},Edit{Copy,-}"},
      {"Next", "File", true, "Next,File{Open,Exit},Edit{Copy,-,Find{}}"},
      {"Edit", "File", true, "Edit{Copy,-,Find{Next}},File{Open,Exit}"},
      {"Edit", "Next", true, nullptr},
      {"Edit", "Edit", false, nullptr},
      {"", "File", true, nullptr},
      {"Open", "", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " to " + c.target);
    KVMenuModel model(SampleMenu());
    Node& node = *Find(model.Root(), c.node);
    // The model moves nodes without copying them, so these references stay valid after the move.
    Node& target = *Find(model.Root(), c.target);
    std::string problem;
    EXPECT_EQ(c.after != nullptr, model.Move(node, target, c.before, problem));
    EXPECT_EQ(c.after ? c.after : "File{Open,Exit},Edit{Copy,-,Find{Next}}", Describe(model.Root()));
    if (c.after) {
      EXPECT_EQ(target.Parent(), node.Parent()) << "the node keeps its address";
    } else {
      EXPECT_FALSE(problem.empty());
    }
  }
}

TEST(MenuModel, LabelsAndHandlersKeepToWhatALineOfTheFileHolds) {
  struct Case {
    const char* node;
    bool handler;  // else the label
    std::string text;
    bool kept;
  };
  // Labels and handlers may not hold a quote, LF or CR. The root and separators cannot be renamed,
  // a submenu takes no handler, and an empty label is accepted.
  const Case cases[] = {
      {"Open", false, "&Open File", true},
      {"Edit", false, "", true},
      {"Open", true, "onOpenFile", true},
      {"Open", false, "Op\"en", false},
      {"Edit", false, "Ed\nit", false},
      {"Open", true, "on\rOpen", false},
      // With the id 10099 the line of "Open" holds 34 bytes besides its handler.
      {"Open", true, std::string(4062, 'h'), false},
      {"Open", true, std::string(4061, 'h'), true},
      {"", false, "Menu", false},
      {"-", false, "Line", false},
      {"Edit", true, "onEdit", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " " + c.text.substr(0, 20));
    KVMenuModel model(SampleMenu());
    Node& node = *Find(model.Root(), c.node);
    const KVMenuItem before = node.item;
    std::string problem;
    // Rename takes the node and refuses the root and separators, while SetHandler takes only the
    // item.
    const bool kept = c.handler ? KVMenuModel::SetHandler(node.item, c.text, problem) : model.Rename(node, c.text, problem);
    EXPECT_EQ(c.kept, kept);
    // A refused edit leaves both the label and the handler as they were.
    EXPECT_EQ(c.kept && !c.handler ? c.text : before.text, node.item.text);
    EXPECT_EQ(c.kept && c.handler ? c.text : before.handler, node.item.handler);
    EXPECT_EQ(c.kept, problem.empty()) << problem;
  }
}

// Submenus "1" to "32" each inside the one before, as deep as the file holds them, and beside
// them "A"{"B"{}} and a command.
KVMenuItem DeepestMenu() {
  KVMenuItem inner = Submenu("32", {});
  // The menu is built from the innermost level outwards, so "1" sits directly under the root and
  // "32" is 32 levels down.
  for (int level = 31; level >= 1; --level) inner = Submenu(std::to_string(level), {inner});
  return Submenu("", {inner, Submenu("A", {Submenu("B", {})}), Command(0, "Run")});
}

TEST(MenuModel, SubmenusNestNoDeeperThanTheFileHolds) {
  struct Case {
    const char* node;  // moved next to target, or added under target when empty
    const char* target;
    MenuItemKind kind;
    bool done;
  };
  // Nothing more can nest under "32", but a command can. Moving A next to "32" would put B one
  // level past the limit, while B alone, having no children, fits.
  const Case cases[] = {
      {"", "32", MenuItemKind::Submenu, false}, {"", "32", MenuItemKind::Command, true},
      {"", "31", MenuItemKind::Submenu, true},  {"A", "32", MenuItemKind::Submenu, false},
      {"A", "31", MenuItemKind::Submenu, true}, {"B", "32", MenuItemKind::Submenu, true},
      {"Run", "32", MenuItemKind::Command, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " at " + c.target);
    KVMenuModel model(DeepestMenu());
    Node& target = *Find(model.Root(), c.target);
    std::string problem;
    // A move places the node after the target, at the target's depth; an empty node column means
    // Add under the target instead.
    const bool done = *c.node ? model.Move(*Find(model.Root(), c.node), target, false, problem)
                              : model.Add(target, c.kind, problem) != nullptr;
    EXPECT_EQ(c.done, done);
    EXPECT_EQ(c.done, problem.empty()) << problem;
    KVWinFile file;
    file.hasMenu = true;
    // Whatever the model accepted must get through the file writer.
    file.menuRoot.children = model.NumberedItems();
    std::string text;
    EXPECT_TRUE(file.Write(text).ok) << "what the editor gives back is saved";
  }
}

}  // namespace
