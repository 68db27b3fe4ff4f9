/*
 * Pure helpers for the frame window: which commands are enabled, the text of a recent-project menu
 * item, why Run is refused, and where each child pane goes for a given client size. They take
 * plain values and return values without touching any window. CommandStates maps the active
 * document's edit level and the chosen build target onto command IDs. ComputeLayout splits the
 * client area among the tree, the tabs, the editors and the output pane.
 */
#include "app/frame/FrameRules.h"

#include "common/BuildTarget.h"
#include "common/PathName.h"
#include "project/DocumentKinds.h"
#include "resources/ResourceIds.h"

namespace kvframe {

namespace {

// Width of the splitter strip along the tree pane's right edge; the tree view inside the pane is
// that much narrower.
constexpr int kTreeSplitterWidth = 5;

}  // namespace

// The edit levels nest: Text includes Undo, Undo includes Clipboard, and Clipboard includes Copy.
// A Clipboard document, for example, enables Cut, Copy, Paste and Delete but not Undo or Redo.
// While no project is open, every command is off.
std::vector<CommandState> CommandStates(bool projectOpen, std::int32_t target,
                                        std::optional<ProjectItemType> activeKind) {
  const std::optional<EditCommands> edit =
      activeKind ? std::optional<EditCommands>(KindOf(*activeKind).edit) : std::nullopt;
  const bool textDocument = edit == EditCommands::Text;
  const bool undoable = textDocument || edit == EditCommands::Undo;
  const bool clipboard = undoable || edit == EditCommands::Clipboard;
  const bool copyable = clipboard || edit == EditCommands::Copy;
  // Run starts the executable in the project folder, which a bundle target does not make.
  const BuildTargetRow* row = FindBuildTarget(target);
  // A target code missing from the build target table counts as runnable.
  const bool canRun = row == nullptr || row->output == TargetOutput::WindowsExecutable;
  const auto open = [&](bool condition) { return projectOpen && condition; };
  return {
      {IDM_NEW_SOURCE_FILE, open(true)},     {IDM_NEW_DIALOG_WINDOW, open(true)},
      {IDM_OPEN_SOURCE_FILE, open(true)},    {IDM_OPEN_DIALOG_WINDOW, open(true)},
      {IDM_SAVE, open(true)},                {IDM_SAVE_ALL, open(true)},
      {IDM_FIND_IN_FILES, open(true)},       {IDM_BUILD, open(true)},
      {IDM_NEXT_RESULT, open(true)},         {IDM_PREVIOUS_RESULT, open(true)},
      {IDM_OPEN_FILE_LOCATION, open(true)},  {IDC_TARGET_SELECTOR, open(true)},
      {IDM_RUN, open(canRun)},
      {IDM_UNDO, open(undoable)},            {IDM_REDO, open(textDocument)},
      {IDM_CUT, open(clipboard)},            {IDM_COPY, open(copyable)},
      {IDM_PASTE, open(clipboard)},          {IDM_DELETE, open(clipboard)},
      {IDM_FIND_REPLACE, open(activeKind && KindOf(*activeKind).findReplace)},
  };
}

// The & before n makes the digit the item's access key, and the full path follows in parentheses.
std::string RecentProjectMenuText(int n, const std::string& path) {
  const std::string name = FileStem(kvpath::FileNameOf(path));
  return "&" + std::to_string(n) + " " + name + " (" + path + ")";
}

// An empty result means Run may go ahead. The name check comes first, so an unsafe name is refused
// even when the project has been built.
std::string RunRefusal(const std::string& exeName, bool built) {
  if (!IsSafeFileName(exeName)) {
    return "The project's executable name \"" + exeName + "\" is not a file name in the project folder.";
  }
  if (!built) return exeName + " has not been built yet. Build the project first (F7).";
  return {};
}

// Example: a client height of 600 with a 20-pixel status bar and a 30-pixel toolbar gives an area
// of 550. A visible 200-pixel output pane then leaves 350 for the tabs and editors.
FrameLayout ComputeLayout(const LayoutInput& in) {
  FrameLayout out;
  out.area = in.clientHeight - in.statusHeight - in.toolbarHeight;
  out.outputHeight = in.outputHeight;
  int shownOutput = in.outputVisible ? out.outputHeight : 0;
  // The editors keep at least 50 pixels: a shrinking frame shrinks the output pane first.
  if (out.area - shownOutput < in.toolbarHeight + 50) {
    out.outputHeight = out.area - 50;
    if (in.outputVisible) shownOutput = out.outputHeight;
  }
  // right is a width rather than a coordinate: the space to the right of the tree.
  const int right = in.clientWidth - in.treeWidth;
  out.tree = {0, in.toolbarHeight, in.treeWidth, out.area};
  // treeView and outputList are placed relative to their parent panes; the other rectangles are
  // relative to the frame's client area.
  out.treeView = {0, 0, in.treeWidth - kTreeSplitterWidth, out.area};
  // The splitter cannot bring the tree closer than 50 pixels to the right edge.
  out.treeMaximumWidth = in.clientWidth - 50;
  out.tabs = {in.treeWidth, in.toolbarHeight, right, in.tabHeight};
  out.editors = {in.treeWidth, in.toolbarHeight + in.tabHeight, right, out.area - in.tabHeight - shownOutput};
  out.output = {in.treeWidth, in.toolbarHeight + out.area - shownOutput, right, shownOutput};
  out.outputList = {0, in.outputHeaderHeight, right, shownOutput - in.outputHeaderHeight};
  return out;
}

}  // namespace kvframe
