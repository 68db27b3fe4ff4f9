/*
 * Tests SourceLayout, a tree of file and folder entries under the fixed root kSourceFiles whose
 * entries are addressed by Id. Outline prints a folder's subtree as one string so each case
 * compares a single line, and Fixture builds the same starting tree every time, mapping each name
 * to its Id. The tests cover moves made with DropFile, refusals that must leave the tree
 * unchanged, renaming and removing, the Layout fragment written for the project file, and whether
 * a folder is expanded.
 */
#include "project/SourceLayout.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

using Refusal = SourceLayout::Refusal;
using Id = SourceLayout::Id;

namespace {

// Folders print as "label[...]", files as their name, separated by spaces.
std::string Outline(const SourceLayout& layout, Id folder = SourceLayout::kSourceFiles) {
  std::string text;
  for (const Id child : layout.ChildrenOf(folder)) {
    if (!text.empty()) text += " ";
    text += layout.NameOf(child);
    // Folders recurse into brackets, so Outer holding Inner and d.js prints "Outer[Inner[] d.js]"
    // and an empty folder prints with empty brackets.
    if (layout.IsFolder(child)) text += "[" + Outline(layout, child) + "]";
  }
  return text;
}

// a.js b.js c.js Lib[] Outer[Inner[] d.js], with every entry findable by its name.
struct Fixture {
  Fixture() {
    // Every entry's Id is recorded under its name so cases can name them; "Source Files" maps to
    // the root so the root can also serve as a drop target.
    for (const char* name : {"a.js", "b.js", "c.js"}) ids[name] = layout.AddFile(SourceLayout::kSourceFiles, name);
    ids["Lib"] = layout.AddFolder(SourceLayout::kSourceFiles, "Lib");
    ids["Outer"] = layout.AddFolder(SourceLayout::kSourceFiles, "Outer");
    ids["Inner"] = layout.AddFolder(ids["Outer"], "Inner");
    ids["d.js"] = layout.AddFile(ids["Outer"], "d.js");
    ids["Source Files"] = SourceLayout::kSourceFiles;
  }
  SourceLayout layout;
  std::map<std::string, Id> ids;
};

// What Outline gives for a fresh Fixture; every refused change must leave exactly this.
const char kStart[] = "a.js b.js c.js Lib[] Outer[Inner[] d.js]";

}  // namespace

// Each drop starts from where the one before left the files, as a user's drags would.
TEST(SourceLayout, DropsMoveFilesOnlyWhereTheyBelong) {
  Fixture f;
  ASSERT_EQ(Outline(f.layout), kStart);
  struct Case {
    const char* dragged;
    const char* target;
    bool above;
    Refusal refusal;
    const char* after;
  };
  // Placement as the cases show: above drops before the target file, otherwise after it; onto a
  // folder the file moves inside, and onto the root it lands first. A file already in the target
  // folder, like b.js onto Lib, is refused with AlreadyThere.
  const Case cases[] = {
      {"a.js", "a.js", false, Refusal::AlreadyThere, kStart},
      {"a.js", "Source Files", false, Refusal::AlreadyThere, kStart},
      {"Lib", "a.js", true, Refusal::NotAFile, kStart},  // folders stay where they are made
      {"c.js", "a.js", true, Refusal::None, "c.js a.js b.js Lib[] Outer[Inner[] d.js]"},
      {"c.js", "b.js", false, Refusal::None, kStart},
      {"b.js", "Lib", false, Refusal::None, "a.js c.js Lib[b.js] Outer[Inner[] d.js]"},
      {"b.js", "Lib", true, Refusal::AlreadyThere, "a.js c.js Lib[b.js] Outer[Inner[] d.js]"},
      {"a.js", "b.js", true, Refusal::None, "c.js Lib[a.js b.js] Outer[Inner[] d.js]"},
      {"c.js", "d.js", false, Refusal::None, "Lib[a.js b.js] Outer[Inner[] d.js c.js]"},
      {"d.js", "Inner", false, Refusal::None, "Lib[a.js b.js] Outer[Inner[d.js] c.js]"},
      {"a.js", "Source Files", false, Refusal::None, "a.js Lib[b.js] Outer[Inner[d.js] c.js]"},
  };
  // Cases share one Fixture, so each drop starts from the layout the previous case left, and
  // reordering the cases changes their expected outlines.
  for (const Case& c : cases) {
    EXPECT_EQ(f.layout.DropFile(f.ids[c.dragged], f.ids[c.target], c.above), c.refusal)
        << c.dragged << " onto " << c.target;
    EXPECT_EQ(Outline(f.layout), c.after) << c.dragged << " onto " << c.target;
  }
  // A moved file is the same entry in its new place, so views keep what they hold for it.
  EXPECT_EQ(f.layout.ParentOf(f.ids["d.js"]), f.ids["Inner"]);
  EXPECT_EQ(f.layout.PreviousOf(f.ids["c.js"]), f.ids["Inner"]);
  // The first entry of a folder has no previous sibling and reports kNone.
  EXPECT_EQ(f.layout.PreviousOf(f.ids["a.js"]), SourceLayout::kNone);
}

// Whatever is refused leaves the layout as it was.
TEST(SourceLayout, RefusedChangesLeaveTheLayoutAlone) {
  struct Case {
    const char* name;
    // A plain function pointer, which captureless lambdas convert to; each returns the refusal
    // either directly or through the why out-parameter.
    Refusal (*change)(Fixture&);
    Refusal refusal;
  };
  const Case cases[] = {
      {"folder in a file",
       [](Fixture& f) {
         Refusal why = Refusal::None;
         // A refused add returns kNone as the Id and sets why to the reason.
         EXPECT_EQ(f.layout.AddFolder(f.ids["a.js"], "X", &why), SourceLayout::kNone);
         return why;
       },
       Refusal::NotAFolder},
      {"file in a file",
       [](Fixture& f) {
         Refusal why = Refusal::None;
         EXPECT_EQ(f.layout.AddFile(f.ids["a.js"], "x.js", &why), SourceLayout::kNone);
         return why;
       },
       Refusal::NotAFolder},
      {"folder in an unknown place",
       [](Fixture& f) {
         Refusal why = Refusal::None;
         f.layout.AddFolder(4711, "X", &why);
         return why;
       },
       Refusal::NotAFolder},
      {"blank new folder",
       [](Fixture& f) {
         Refusal why = Refusal::None;
         f.layout.AddFolder(f.ids["Lib"], " \t ", &why);
         return why;
       },
       Refusal::BlankLabel},
      {"blank label", [](Fixture& f) { return f.layout.RenameFolder(f.ids["Lib"], "  "); }, Refusal::BlankLabel},
      {"empty label", [](Fixture& f) { return f.layout.RenameFolder(f.ids["Lib"], ""); }, Refusal::BlankLabel},
      {"rename Source Files",
       [](Fixture& f) { return f.layout.RenameFolder(SourceLayout::kSourceFiles, "Mine"); }, Refusal::NotAFolder},
      {"rename a file as a folder", [](Fixture& f) { return f.layout.RenameFolder(f.ids["a.js"], "x"); },
       Refusal::NotAFolder},
      {"rename a folder as a file", [](Fixture& f) { return f.layout.RenameFile(f.ids["Lib"], "x.js"); },
       Refusal::NotAFile},
      {"rename the unknown", [](Fixture& f) { return f.layout.RenameFile(4711, "x.js"); }, Refusal::Unknown},
      {"remove a folder with files", [](Fixture& f) { return f.layout.Remove(f.ids["Outer"]); },
       Refusal::FolderNotEmpty},
      {"remove Source Files", [](Fixture& f) { return f.layout.Remove(SourceLayout::kSourceFiles); },
       Refusal::NotAFile},
      {"remove the unknown", [](Fixture& f) { return f.layout.Remove(4711); }, Refusal::Unknown},
      {"move the unknown", [](Fixture& f) { return f.layout.DropFile(4711, f.ids["Lib"], false); },
       Refusal::Unknown},
      {"move onto the unknown", [](Fixture& f) { return f.layout.DropFile(f.ids["a.js"], 4711, false); },
       Refusal::Unknown},
  };
  // A fresh Fixture for each case, so a change that slipped through cannot affect the next case.
  for (const Case& c : cases) {
    Fixture f;
    EXPECT_EQ(c.change(f), c.refusal) << c.name;
    EXPECT_EQ(Outline(f.layout), kStart) << c.name;
  }
}

TEST(SourceLayout, FoldersAreRenamedAndRemovedOnceEmpty) {
  Fixture f;
  EXPECT_EQ(f.layout.RenameFolder(f.ids["Inner"], "Deep & Far"), Refusal::None);
  EXPECT_EQ(f.layout.RenameFile(f.ids["a.js"], "app.js"), Refusal::None);
  // RemoveRefusal reports without removing; Outer holds both d.js and Inner, so removal must go
  // bottom up: d.js, then Inner, then Outer.
  EXPECT_EQ(f.layout.RemoveRefusal(f.ids["Outer"]), Refusal::FolderNotEmpty);
  EXPECT_EQ(f.layout.Remove(f.ids["d.js"]), Refusal::None);
  EXPECT_EQ(f.layout.Remove(f.ids["Inner"]), Refusal::None);
  EXPECT_EQ(f.layout.Remove(f.ids["Outer"]), Refusal::None);
  EXPECT_EQ(Outline(f.layout), "app.js b.js c.js Lib[]");
  // A removed entry's Id is no longer known to the layout.
  EXPECT_FALSE(f.layout.Contains(f.ids["Inner"]));
  // The same arrangement as the project file keeps it.
  EXPECT_EQ(LayoutFragment(f.layout.Entries()),
            "<Layout><SourceFiles><Item><Name>app.js</Name></Item><Item><Name>b.js</Name></Item>"
            "<Item><Name>c.js</Name></Item><Item><Name>Lib</Name><Folder/></Item></SourceFiles></Layout>");
  f.layout.Clear();
  EXPECT_EQ(Outline(f.layout), "");
  // Clear drops every entry, but the root stays a folder, so it can take new entries right away.
  EXPECT_TRUE(f.layout.IsFolder(SourceLayout::kSourceFiles));
}

TEST(SourceLayout, OnlyFoldersOpenAndClose) {
  Fixture f;
  EXPECT_FALSE(f.layout.IsExpanded(f.ids["Outer"]));
  f.layout.SetExpanded(f.ids["Outer"], true);
  // Expanding a file is ignored; only folders keep this state.
  f.layout.SetExpanded(f.ids["a.js"], true);
  EXPECT_TRUE(f.layout.IsExpanded(f.ids["Outer"]));
  EXPECT_FALSE(f.layout.IsExpanded(f.ids["a.js"]));
  // A folder keeps its state while files move in and out of it.
  EXPECT_EQ(f.layout.DropFile(f.ids["d.js"], SourceLayout::kSourceFiles, false), Refusal::None);
  EXPECT_TRUE(f.layout.IsExpanded(f.ids["Outer"]));
}
