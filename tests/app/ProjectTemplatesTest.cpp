/*
 * Checks the texts a new project starts from: the main script, the main and dialog window files,
 * and the project file. It also checks that these agree, so a fresh project runs as created.
 * Window files are read back through KVWinFile and the project file through KVXML, which tests the
 * templates against the same readers the project uses. Further tests cover how typed names become
 * project, source, window and library names, and which names kvnames::Refusal rejects.
 */
#include "app/commands/ProjectTemplates.h"

#include <gtest/gtest.h>

#include "designer/WinFile.h"
#include "project/FileNameRule.h"
#include "project/XML.h"
#include "tests/common/TempFolder.h"

using namespace kvcommands;

TEST(ProjectTemplates, MainScriptIsTheStartingProgramWithWindowsLineEnds) {
  const std::string script = MainScriptTemplate();
  // rfind with position 0 can only match at the start, so this asserts that the script begins with
  // this text.
  EXPECT_EQ(script.rfind("let mainWin = kv.Window('mainWin');\r\n\r\nfunction onInit()\r\n{\r\n"
                         "    // Initialize dialog controls here\r\n}\r\n", 0),
            0u);
  EXPECT_NE(script.find("function onSysClose()\r\n{\r\n    // Called when the sys menu is used to close the dialog\r\n"
                        "    this.close();\r\n}\r\n"),
            std::string::npos);
  EXPECT_NE(script.find("function onCancel()\r\n{\r\n    this.close();\r\n}\r\n\r\nmainWin.open();\r\n"),
            std::string::npos);
  // Scans every byte, so a lone LF anywhere fails and reports its offset.
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '\n') {
      EXPECT_EQ(script[i - 1], '\r') << i;  // every line ends with CR LF
    }
  }
}

// A new project runs as it is: its script opens the window the project file lists, and
// defines every handler that window's file names.
TEST(ProjectTemplates, NewProjectScriptHandlesWhatItsWindowNames) {
  KVXML project;
  ASSERT_TRUE(project.Load(NewProjectFileText("Demo")));
  const std::vector<KVXMLNode> windows = project.Nodes("/Project/WindowFiles/Name");
  ASSERT_EQ(windows.size(), 1u);
  // The window's name is its file name up to the last dot; the script must use that name both to
  // create the window and to open it.
  const std::string windowName = windows.front().Text().substr(0, windows.front().Text().rfind('.'));
  const std::string script = MainScriptTemplate();
  EXPECT_NE(script.find("kv.Window('" + windowName + "')"), std::string::npos);
  EXPECT_NE(script.find(windowName + ".open();"), std::string::npos);

  KVWinFile window;
  ASSERT_TRUE(window.Read(MainWindowTemplate()));
  // The window's init and close handlers and each control's handler are the names the script has
  // to define; empty ones are skipped below.
  std::vector<std::string> handlers = {window.window.initHandler, window.window.closeHandler};
  for (const KVControlRecord& control : window.controls) handlers.push_back(control.handler);
  for (const std::string& handler : handlers) {
    if (!handler.empty()) {
      // A handler counts as defined only as a function with no parameters whose brace follows on
      // the next line, in CR LF form.
      EXPECT_NE(script.find("function " + handler + "()\r\n{"), std::string::npos) << handler;
    }
  }
  // A new dialog window's file reads back too, with no handler of its own to define.
  KVWinFile dialog;
  ASSERT_TRUE(dialog.Read(NewDialogWindowTemplate("Login")));
  EXPECT_EQ(dialog.window.caption, "Login");
  EXPECT_EQ(dialog.window.initHandler + dialog.window.closeHandler, "");
}

TEST(ProjectTemplates, WindowFilesCarryTheCaptionAndTheTwoButtons) {
  const std::string buttons =
      "button 1409368064 0 0 300 235 265 75 25 \"okButton\" \"OK\" \"onOK\" \"Default\" \"\"\r\n"
      "button 1409368064 0 0 301 315 265 75 25 \"cancelButton\" \"Cancel\" \"onCancel\" \"Default\" \"\"\r\n";
  // The expected files are compared whole, and the numbers in them are taken as they stand. The
  // main window carries onInit and onSysClose where the dialog has empty lines.
  EXPECT_EQ(MainWindowTemplate(),
            "1\r\n281673728 0\r\nMain Window\r\n400 300\r\nonInit\r\nonSysClose\r\n\r\nDefault\r\n\r\n" + buttons);
  // The dialog's caption is the argument exactly as given, extension included.
  EXPECT_EQ(NewDialogWindowTemplate("Login.win"), "1\r\n281673728 0\r\nLogin.win\r\n400 300\r\n\r\n\r\n\r\nDefault\r\n\r\n" + buttons);
}

TEST(ProjectTemplates, NewProjectFileLoadsAndSavesInTheProjectFormat) {
  kvtest::TempFolder folder;
  KVXML file;
  // The ampersand checks that every field derived from the name is escaped on save.
  ASSERT_TRUE(file.Load(NewProjectFileText("A & B")));
  ASSERT_TRUE(file.Save(folder / "p.kvproj"));
  // The executable and icon names are the project name plus .exe and .ico, and an empty library
  // list is written as a self-closing element.
  EXPECT_EQ(kvtest::TempFolder::Read(folder / "p.kvproj"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project><Name>A &amp; B</Name><ExeName>A &amp; B.exe</ExeName>"
            "<Engine>1</Engine><Icon>A &amp; B.ico</Icon><SourceFiles><Name>main.js</Name></SourceFiles>"
            "<WindowFiles><Name>mainWin.win</Name></WindowFiles><LibraryFiles/></Project>\n");
}

TEST(ProjectTemplates, TypedNamesBecomeFileNames) {
  struct Row { const char* typed; const char* project; const char* source; const char* window; };
  // Project names are trimmed and lose a trailing .exe in any letter case, so whitespace alone or
  // ".exe" alone gives an empty name. Source and window names keep the text untrimmed and add .js
  // or .win unless the text already ends in it, with .js matched in any case. "js" has no dot, so
  // it still gets the extension.
  const Row rows[] = {
      {"  Demo.EXE ", "Demo", "  Demo.EXE .js", "  Demo.EXE .win"},
      {"util", "util", "util.js", "util.win"},
      {"Util.JS", "Util.JS", "Util.JS", "Util.JS.win"},
      {"a", "a", "a.js", "a.win"},
      {"Login.win", "Login.win", "Login.win.js", "Login.win"},
      {"\t \n", "", "\t \n.js", "\t \n.win"},
      {".exe", "", ".exe.js", ".exe.win"},
      {"js", "js", "js.js", "js.win"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ProjectNameFromInput(r.typed), r.project) << r.typed;
    EXPECT_EQ(SourceFileNameFromInput(r.typed), r.source) << r.typed;
    EXPECT_EQ(DialogWindowFileNameFromInput(r.typed), r.window) << r.typed;
  }
  // A library's base name is its last path part without the last extension; either separator
  // works, and dots in folder names are ignored.
  EXPECT_EQ(LibraryBaseName("C:\\libs\\sqlite3.dll"), "sqlite3");
  EXPECT_EQ(LibraryBaseName("C:\\libs.d\\noext"), "noext");
  EXPECT_EQ(LibraryBaseName("/usr/lib/a.b.dll"), "a.b");
}

TEST(ProjectTemplates, NamesThatWouldLeaveTheirFolderAreRefused) {
  // Dots are refused only as "." or ".." exactly, so "a..b" and "...js" pass.
  for (const char* name : {"util", "my app", "a..b", "Demo.exe", "...js"}) {
    EXPECT_EQ(kvnames::Refusal(name), "") << name;
  }
  // Each of these names contains a separator, colon, wildcard, pipe or tab, or is a bare dot name.
  for (const char* name : {"..", ".", "..\\evil", "../evil", "a/b", "c:x", "what?", "a|b", "tab\there"}) {
    EXPECT_NE(kvnames::Refusal(name), "") << name;
  }
  // The refusal text quotes the name and lists the forbidden characters in full.
  EXPECT_EQ(kvnames::Refusal("a/b"),
            "The name \"a/b\" cannot be used: a name may not contain \\ / : * ? \" < > | or be \".\" or \"..\". "
            "Please try a different name.");
}
