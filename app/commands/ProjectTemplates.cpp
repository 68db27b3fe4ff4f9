/*
 * Produces the exact text of new project files and turns typed names into file names. Lines joins
 * lines with CR LF after each, and WindowFile uses it to lay out a dialog window file with two
 * buttons; the main window and new dialog windows differ only in caption and handler names. The
 * name functions trim or add suffixes case-insensitively.
 */
#include "app/commands/ProjectTemplates.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "common/PathName.h"
#include "common/Text.h"
#include "project/ProjectItem.h"
#include "project/XML.h"

namespace kvcommands {

namespace {

constexpr int kButtonStyle = 0x54014000;  // WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_* of a push button
constexpr int kWindowStyle = 0x10CA0000;

// Every line, the last included, ends in CR LF; an empty list gives "".
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// The main window passes "onInit" and "onSysClose", which match functions in MainScriptTemplate; a
// new dialog window passes empty handler names. Both buttons use the same style number.
std::string WindowFile(const std::string& caption, const std::string& onInit, const std::string& onSysClose) {
  const std::string style = std::to_string(kButtonStyle);
  return Lines({"1", std::to_string(kWindowStyle) + " 0", caption, "400 300", onInit, onSysClose, "", "Default", "",
                "button " + style + " 0 0 300 235 265 75 25 \"okButton\" \"OK\" \"onOK\" \"Default\" \"\"",
                "button " + style + " 0 0 301 315 265 75 25 \"cancelButton\" \"Cancel\" \"onCancel\" \"Default\" \"\""});
}

// Appends suffix unless name is at least as long and already ends with it in any case.
std::string WithSuffix(const std::string& name, std::string_view suffix) {
  // The size check comes first: "js" with ".js" becomes "js.js", while "Util.JS" is kept as it is.
  if (name.size() >= suffix.size() && kvtext::EndsWithNoCase(name, suffix)) return name;
  return name + std::string(suffix);
}

}  // namespace

std::string MainScriptTemplate() {
  return Lines({"let mainWin = kv.Window('mainWin');",
                "",
                "function onInit()",
                "{",
                "    // Initialize dialog controls here",
                "}",
                "",
                "function onSysClose()",
                "{",
                "    // Called when the sys menu is used to close the dialog",
                "    this.close();",
                "}",
                "",
                "function onOK()",
                "{",
                "    this.close();",
                "}",
                "",
                "function onCancel()",
                "{",
                "    this.close();",
                "}",
                "",
                "mainWin.open();"});
}

std::string MainWindowTemplate() { return WindowFile("Main Window", "onInit", "onSysClose"); }

std::string NewDialogWindowTemplate(const std::string& caption) { return WindowFile(caption, "", ""); }

std::string NewProjectFileText(const std::string& name) {
  // The whole project file is one line with no line breaks, and it lists main.js and mainWin.win,
  // the two files newProject writes.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + KVXML::ElementText("Project", nullptr) +
         KVXML::ElementText("Name", name) + KVXML::ElementText("ExeName", name + ".exe") +
         KVXML::ElementNumber("Engine", 1) + KVXML::ElementText("Icon", name + ".ico") +
         "<SourceFiles>" + KVXML::ElementText("Name", "main.js") + "</SourceFiles>" +
         "<WindowFiles>" + KVXML::ElementText("Name", "mainWin.win") + "</WindowFiles>" +
         "<LibraryFiles></LibraryFiles></Project>";
}

std::string ProjectNameFromInput(const std::string& typed) {
  std::size_t begin = 0, end = typed.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(typed[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(typed[end - 1]))) --end;
  std::string name = typed.substr(begin, end - begin);
  // Only one suffix goes: "a.exe.exe" becomes "a.exe", and ".exe" alone becomes "", which
  // newProject refuses.
  if (name.size() >= 4 && kvtext::EndsWithNoCase(name, ".exe")) name.resize(name.size() - 4);
  return name;
}

std::string SourceFileNameFromInput(const std::string& typed) { return WithSuffix(typed, ".js"); }

std::string DialogWindowFileNameFromInput(const std::string& typed) { return WithSuffix(typed, ".win"); }

std::string LibraryBaseName(const std::string& libraryPath) {
  // Example: a path ending in "user32.dll" gives "user32".
  return FileStem(kvpath::FileNameOf(libraryPath));
}

}  // namespace kvcommands
