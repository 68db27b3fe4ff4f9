/*
 * Tests editing a loaded KVProject. AddFile copies a file into its type's subfolder under a free
 * name, or adopts a file already there. RenameItem and RenameRefusal rename an item's file
 * following its type's naming rules. RemoveItem and ClearItems drop items but leave their files on
 * disk. The fixture writes a project folder with six typed files and a project document listing
 * them, loads it, and keeps a second folder, outside, holding another main.js so that adds from
 * elsewhere collide on name. Items are found by display name, which depends on type: script names
 * keep ".js", window names drop ".win", and libraries show ".dll" while their file ends in ".ext".
 */
#include "project/Project.h"

#include <gtest/gtest.h>

#include "tests/project/ProjectFolder.h"

using kvtest::ProjectFolder;
using Type = ProjectItemType;

namespace {

class ProjectEdit : public ::testing::Test {
protected:
  void SetUp() override {
    // Judging by the reads below, AddFileOf writes "contents of " plus the name into the type's
    // subfolder; the reads compare against that text.
    folder.AddFileOf(Type::SourceFile, "main.js");
    folder.AddFileOf(Type::DialogWindow, "mainWin.win");
    folder.AddFileOf(Type::DialogWindow, "about.win");
    folder.AddFileOf(Type::ExternalLibrary, "net.ext");
    folder.AddFileOf(Type::Bitmap, "logo.bmp");
    folder.AddFileOf(Type::Icon, "Demo.ico");
    // The icon is named by its own element rather than a list; once loaded, the project lists it
    // as an item named "Icon", next to an item named "Version Info" that has no file here.
    folder.WriteProject(
        "<Name>Demo</Name><Icon>Demo.ico</Icon><SourceFiles><Name>main.js</Name></SourceFiles>"
        "<WindowFiles><Name>mainWin.win</Name><Name>about.win</Name></WindowFiles>"
        "<LibraryFiles><Name>net.ext</Name></LibraryFiles>"
        "<BitmapFiles><Name>logo.bmp</Name></BitmapFiles>");
    ASSERT_TRUE(project.Load(folder.ProjectFile()));
    // A file with the same name as a project file, placed outside the project, so that adding it
    // has to pick a new name.
    ProjectFolder::Write(outside / "main.js", "outside main");
  }

  // Throwing instead of returning null makes a wrong name fail the test rather than dereference
  // nothing.
  ProjectItem& ItemNamed(const std::string& displayName) {
    for (const auto& item : project.Items()) {
      if (item->displayName == displayName) return *item;
    }
    throw std::runtime_error("no item " + displayName);
  }

  ProjectFolder folder;
  ProjectFolder outside;
  // Declared last, so it is destroyed first, before the folders it was loaded from.
  KVProject project;
};

}  // namespace

TEST_F(ProjectEdit, AddFileFromElsewhereCopiesUnderAFreeName) {
  ProjectItem* second = project.AddFile(outside / "main.js", Type::SourceFile);
  ASSERT_NE(second, nullptr);
  // main.js is already taken in the subfolder, so the copy is numbered from 2, and the file
  // already there keeps its own contents.
  EXPECT_EQ(second->fileName, "main2.js");
  EXPECT_EQ(second->directory, folder.Path() + KVProject::SubFolder(Type::SourceFile));
  EXPECT_EQ(ProjectFolder::Read(folder.FileOf(Type::SourceFile, "main2.js")), "outside main");
  EXPECT_EQ(ProjectFolder::Read(folder.FileOf(Type::SourceFile, "main.js")), "contents of main.js");

  // main3.js is taken on disk, so the next copy becomes main4.js.
  folder.AddFileOf(Type::SourceFile, "main3.js");
  ProjectItem* fourth = project.AddFile(outside / "main.js", Type::SourceFile);
  ASSERT_NE(fourth, nullptr);
  // main2.js is taken in the project and main3.js on disk, so the search goes on to 4; new items
  // are appended at the end.
  EXPECT_EQ(fourth->fileName, "main4.js");
  EXPECT_EQ(project.Items().back().get(), fourth);

  // Names are compared without case, and the new name takes the type's extension.
  ProjectFolder::Write(outside / "ABOUT.WIN", "w");
  ProjectItem* window = project.AddFile(outside / "ABOUT.WIN", Type::DialogWindow);
  ASSERT_NE(window, nullptr);
  // "ABOUT.WIN" clashes with about.win without regard to case, so it is numbered; the stem keeps
  // its case, the extension comes from the type, and the window's display name drops it.
  EXPECT_EQ(window->fileName, "ABOUT2.win");
  EXPECT_EQ(window->displayName, "ABOUT2");

  ProjectFolder::Write(outside / "fresh.js", "fresh");
  ProjectItem* fresh = project.AddFile(outside / "fresh.js", Type::SourceFile);
  ASSERT_NE(fresh, nullptr);
  // With no clash the name is kept as it is.
  EXPECT_EQ(fresh->fileName, "fresh.js");
  EXPECT_EQ(ProjectFolder::Read(folder.FileOf(Type::SourceFile, "fresh.js")), "fresh");
}

TEST_F(ProjectEdit, AddFileInsideTheSubFolderAddsOrDuplicates) {
  folder.AddFileOf(Type::SourceFile, "util.js");
  const size_t count = project.Items().size();
  // A file already in the subfolder but not in the project is adopted in place, with no copy and
  // no renaming.
  ProjectItem* util = project.AddFile(folder.FileOf(Type::SourceFile, "util.js"), Type::SourceFile);
  ASSERT_NE(util, nullptr);
  EXPECT_EQ(util->fileName, "util.js");
  EXPECT_EQ(project.Items().size(), count + 1);
  EXPECT_FALSE(ProjectFolder::Exists(folder.FileOf(Type::SourceFile, "util2.js")));

  // Already in the project: the file is duplicated under a new name.
  ProjectItem* copy = project.AddFile(folder.FileOf(Type::SourceFile, "main.js"), Type::SourceFile);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->fileName, "main2.js");
  EXPECT_EQ(ProjectFolder::Read(folder.FileOf(Type::SourceFile, "main2.js")), "contents of main.js");
}

TEST_F(ProjectEdit, AddingAnIconRepointsTheProjectIcon) {
  ProjectFolder::Write(outside / "new.ico", "icon");
  const size_t count = project.Items().size();
  ProjectItem& icon = ItemNamed("Icon");
  // The project has a single icon, so adding one repoints the existing Icon item rather than
  // adding an item, and the count is unchanged.
  EXPECT_EQ(project.AddFile(outside / "new.ico", Type::Icon), &icon);
  EXPECT_EQ(icon.fileName, "new.ico");
  EXPECT_EQ(icon.displayName, "Icon");
  EXPECT_EQ(project.Items().size(), count);
  EXPECT_EQ(ProjectFolder::Read(folder.FileOf(Type::Icon, "new.ico")), "icon");
  // After saving, the document's Icon element names the new file.
  project.Save("", "");
  EXPECT_EQ(project.Document().GetString("//Project/Icon"), "new.ico");
}

TEST_F(ProjectEdit, AddFileFailsWithoutChanges) {
  const size_t count = project.Items().size();
  // A missing file and a directory are both refused; nothing is added and no file is created.
  EXPECT_EQ(project.AddFile(outside / "missing.js", Type::SourceFile), nullptr);
  EXPECT_EQ(project.AddFile(outside.Path(), Type::SourceFile), nullptr);
  EXPECT_EQ(project.Items().size(), count);
  EXPECT_FALSE(ProjectFolder::Exists(folder.FileOf(Type::SourceFile, "missing.js")));

  KVProject closed;
  // A project that was never loaded has nowhere to put the file.
  EXPECT_EQ(closed.AddFile(outside / "main.js", Type::SourceFile), nullptr);
}

TEST_F(ProjectEdit, RenameItemRenamesTheFileByType) {
  struct Case {
    const char* item;
    const char* newText;
    const char* displayName;
    const char* fileName;
  };
  // The cases run in a chain, each renaming the item the previous case produced. A script keeps a
  // ".js" typed in any case and gains one otherwise; a window's file gains ".win" while its
  // display name stays bare; a library shows ".dll" but its file ends in ".ext".
  const Case cases[] = {
      {"main.js", "form", "form.js", "form.js"},
      {"form.js", "Util.JS", "Util.JS", "Util.JS"},
      {"Util.JS", "ab", "ab.js", "ab.js"},
      {"mainWin", "other", "other", "other.win"},
      {"net.dll", "http.dll", "http.dll", "http.ext"},
      {"http.dll", "sock", "sock.dll", "sock.ext"},
      {"logo.bmp", "banner", "banner.bmp", "banner.bmp"},
  };
  for (const Case& c : cases) {
    ProjectItem& item = ItemNamed(c.item);
    const std::string oldPath = item.Path();
    ASSERT_TRUE(project.RenameItem(item, c.newText)) << c.item;
    EXPECT_EQ(item.displayName, c.displayName);
    EXPECT_EQ(item.fileName, c.fileName);
    EXPECT_FALSE(ProjectFolder::Exists(oldPath));
    EXPECT_TRUE(ProjectFolder::Exists(item.Path())) << item.Path();
  }

  // The display names survive saving and reopening, so the tabs still find them.
  project.Save("", "");
  // The lock is released so a second KVProject can load the same project file.
  project.ReleaseLock();
  KVProject reopened;
  ASSERT_TRUE(reopened.Load(folder.ProjectFile()));
  std::vector<std::string> names;
  for (const auto& item : reopened.Items()) names.push_back(item->displayName);
  // Reopening keeps both the renamed display names and the original order of the items.
  EXPECT_EQ(names, (std::vector<std::string>{"ab.js", "other", "about", "sock.dll",
                                             "Version Info", "Icon", "banner.bmp"}));
}

TEST_F(ProjectEdit, RenameItemRefusesWithoutTouchingFiles) {
  ProjectItem& mainWin = ItemNamed("mainWin");
  // Same name in another case: nothing to do.
  EXPECT_TRUE(project.RenameItem(mainWin, "MAINWIN"));
  EXPECT_EQ(mainWin.fileName, "mainWin.win");

  // A name another item of the type has; a name that is a path; no name.
  for (const char* newText : {"About", "../mainWin", "sub/x", "a\\b", ""}) {
    EXPECT_FALSE(project.RenameItem(mainWin, newText)) << newText;
  }
  // The target file exists on disk though not in the project.
  folder.AddFileOf(Type::DialogWindow, "taken.win");
  // A clash with a file on disk counts even when that file is not an item, and the file is left as
  // it was.
  EXPECT_FALSE(project.RenameItem(mainWin, "taken"));
  EXPECT_EQ(ProjectFolder::Read(folder.FileOf(Type::DialogWindow, "taken.win")),
            "contents of taken.win");

  EXPECT_EQ(mainWin.displayName, "mainWin");
  EXPECT_EQ(ProjectFolder::Read(mainWin.Path()), "contents of mainWin.win");
  // The Icon and Version Info items cannot be renamed at all.
  EXPECT_FALSE(project.RenameItem(ItemNamed("Icon"), "other"));
  EXPECT_FALSE(project.RenameItem(ItemNamed("Version Info"), "other"));

  // The same display name in another type does not count.
  ProjectItem& main = ItemNamed("main.js");
  // Clashes are checked only within a type, so a script may take a window's name.
  EXPECT_TRUE(project.RenameItem(main, "about"));
  EXPECT_EQ(main.fileName, "about.js");
}

// The project tree shows these words as they are, so each refusal names what is wrong, and
// RenameItem refuses every name they refuse.
TEST_F(ProjectEdit, RenameRefusalSaysWhyAndRenameItemKeepsToIt) {
  struct Case {
    const char* item;
    const char* newText;
    const char* refusalStart;  // empty: the rename may go ahead
  };
  const Case cases[] = {
      {"mainWin", "MAINWIN", ""},
      {"mainWin", "   ", "The name \"   \" cannot be used"},
      {"mainWin", "sub/x", "The name \"sub/x\" cannot be used"},
      {"net.dll", ".dll", "The name \".dll\" cannot be used"},
      {"mainWin", "About", "A file named About.win already exists in the project."},
      {"mainWin", "CON", "The name \"CON\" cannot be used: Windows reserves"},
      {"main.js", "nul", "The name \"nul\" cannot be used: Windows reserves"},
  };
  for (const Case& c : cases) {
    ProjectItem& item = ItemNamed(c.item);
    const std::string refusal = project.RenameRefusal(item, c.newText);
    // rfind from position 0 is a starts-with test on the refusal text.
    EXPECT_EQ(refusal.rfind(c.refusalStart, 0), 0u) << c.newText << ": " << refusal;
    if (*c.refusalStart == '\0') continue;
    EXPECT_FALSE(project.RenameItem(item, c.newText)) << c.newText;
    // A refused rename must leave the item's file where it was.
    EXPECT_TRUE(ProjectFolder::Exists(item.Path())) << c.newText;
  }
}

TEST_F(ProjectEdit, RemoveAndClearLeaveFilesOnDisk) {
  ProjectItem& main = ItemNamed("main.js");
  const std::string path = main.Path();
  const size_t count = project.Items().size();
  // Removing the item drops it from the list only; its file stays on disk, and ClearItems below
  // does the same for every item.
  project.RemoveItem(&main);
  EXPECT_EQ(project.Items().size(), count - 1);
  EXPECT_TRUE(ProjectFolder::Exists(path));
  project.ClearItems();
  EXPECT_TRUE(project.Items().empty());
  EXPECT_TRUE(ProjectFolder::Exists(path));
}
