// The project tree's context menus and what their entries do: the project commands, folders,
// renaming files through the project model, and taking files out of the project.
#include <windows.h>

#include <algorithm>

#include "platform/Platform.h"
#include "platform/win32/SystemReason.h"
#include "project/Project.h"
#include "project/ProjectTree.h"

namespace {

// The four category kinds must stay consecutive and in this order: showContextMenu adds a category
// index to SourceFiles, so index 2 gives ExternalLibraries.
enum class NodeKind { None, SourceFiles, DialogWindows, ExternalLibraries, Resources, Folder, File, Library };

struct MenuEntry {
  int id;  // 0 for a separator
  const wchar_t* text;
};

// Ids are unique only within one kind's list, and runMenuEntry reads them by the node's kind: 4 is
// New Source File on a folder but Remove and Delete on a file. The Library list has no 2, so a
// library offers no Rename, and None gives an empty list.
std::vector<MenuEntry> EntriesFor(NodeKind kind) {
  switch (kind) {
    case NodeKind::SourceFiles:
      return {{1, L"New Source File"}, {2, L"Open Source File"}, {0, nullptr}, {3, L"New Folder"}};
    case NodeKind::DialogWindows: return {{1, L"New Dialog Window"}, {2, L"Open Dialog Window"}};
    case NodeKind::ExternalLibraries: return {{1, L"New External Library"}, {2, L"Open External Library"}};
    case NodeKind::Resources: return {{1, L"Open Bitmap"}};
    case NodeKind::Folder:
      return {{4, L"New Source File"}, {1, L"New Folder"}, {0, nullptr}, {2, L"Rename"}, {3, L"Delete"}};
    case NodeKind::File:
      return {{1, L"Edit"}, {0, nullptr}, {2, L"Rename"}, {3, L"Remove From Project"}, {4, L"Remove and Delete"}};
    case NodeKind::Library:
      return {{1, L"Edit"}, {0, nullptr}, {3, L"Remove From Project"}, {4, L"Remove and Delete"}};
    case NodeKind::None: break;
  }
  return {};
}



}  // namespace


void KVProjectTree::showContextMenu(HTREEITEM node, POINT screen, bool fromKeyboard) {
  NodeKind kind = NodeKind::None;
  // A category node is tested first, then a document record, then a user folder, the same order
  // runMenuEntry uses.
  if (const int index = categoryIndex(node); index >= 0) {
    kind = static_cast<NodeKind>(static_cast<int>(NodeKind::SourceFiles) + index);
  } else if (const DocumentRecord* record = recordOf(node)) {
    // A library is renamed through its declaration file's own name, never from the tree.
    const DocumentKind& documentKind = record->documentKind();
    // Any other rename rule leaves the kind at None, so that record gets no menu.
    if (documentKind.rename == RenameRule::LibraryStem) kind = NodeKind::Library;
    if (documentKind.rename == RenameRule::AddUnlessThere || documentKind.rename == RenameRule::AlwaysAdd) {
      kind = NodeKind::File;
    }
  } else if (isUserFolder(node)) {
    kind = NodeKind::Folder;
  }
  const std::vector<MenuEntry> entries = EntriesFor(kind);
  if (entries.empty()) return;
  const kvwin::Menu menu(CreatePopupMenu());
  for (const MenuEntry& entry : entries) {
    AppendMenuW(menu.get(), entry.id ? MF_STRING : MF_SEPARATOR, entry.id, entry.text);
  }
  // FALSE makes 1 a command id rather than a position, so Edit is the bold default entry.
  if (kind == NodeKind::File || kind == NodeKind::Library) SetMenuDefaultItem(menu.get(), 1, FALSE);
  // Delete (id 3) is greyed when the layout would refuse to remove the folder, for example because
  // it still holds a file.
  if (kind == NodeKind::Folder && sourceLayout.RemoveRefusal(layoutIdOf(node)) != SourceLayout::Refusal::None) {
    EnableMenuItem(menu.get(), 3, MF_BYCOMMAND | MF_GRAYED);
  }
  // The menu's own loop takes the key and highlights the first entry.
  if (fromKeyboard) PostMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
  // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed;
  // TPM_NONOTIFY keeps it from sending WM_COMMAND to the window.
  const int chosen = static_cast<int>(
      TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, 0, window, nullptr));
  if (chosen) runMenuEntry(node, chosen);
}

void KVProjectTree::runMenuEntry(HTREEITEM node, int entry) {
  // Without a runCommand handler the command is dropped silently.
  const auto run = [this](TreeCommand command) {
    if (frameRequests.runCommand) frameRequests.runCommand(command);
  };
  const int index = categoryIndex(node);
  if (index >= 0) {
    // Rows follow the category index and columns entry 1 and 2; for example index 1 with entry 2
    // gives OpenDialogWindow. The Resources row's second cell is never read, because entry 2 is
    // excluded for index 3.
    constexpr TreeCommand kCommands[4][2] = {
        {TreeCommand::NewSourceFile, TreeCommand::OpenSourceFile},
        {TreeCommand::NewDialogWindow, TreeCommand::OpenDialogWindow},
        {TreeCommand::NewExternalLibrary, TreeCommand::OpenExternalLibrary},
        {TreeCommand::OpenBitmap, TreeCommand::OpenBitmap}};
    // Only Source Files has an entry 3, New Folder, which the tree handles itself instead of
    // sending a command.
    if (index == 0 && entry == 3) {
      newFolderIn(node);
    } else if (entry == 1 || (entry == 2 && index != 3)) {
      run(kCommands[index][entry - 1]);
    }
    return;
  }
  if (DocumentRecord* record = recordOf(node)) {
    switch (entry) {
      // Edit is posted rather than called, so the document opens from the message queue after the
      // menu has returned, with the record pointer carried in lParam.
      case 1: PostMessageW(window, kOpenMessage, 0, reinterpret_cast<LPARAM>(record)); break;
      case 2: renameNode(node); break;
      case 3: removeFile(record, false); break;
      case 4: removeFile(record, true); break;
      default: break;
    }
    return;
  }
  if (!isUserFolder(node)) return;
  switch (entry) {
    case 1: newFolderIn(node); break;
    case 2: renameNode(node); break;
    case 3:
      // The tree item goes only once the layout has removed the folder, so the tree and the layout
      // stay in step.
      if (sourceLayout.Remove(layoutIdOf(node)) == SourceLayout::Refusal::None) TreeView_DeleteItem(treeViewWindow, node);
      break;
    case 4: newSourceFileIn(node); break;
    default: break;
  }
}

// A new folder is named at once: its label editor opens on "New Folder".
void KVProjectTree::newFolderIn(HTREEITEM parent) {
  // The parent is expanded even when AddFolder returns null.
  const HTREEITEM folder = AddFolder("New Folder", parent);
  expand(parent);
  if (!folder) return;
  TreeView_EnsureVisible(treeViewWindow, folder);
  renameNode(folder);
}

void KVProjectTree::newSourceFileIn(HTREEITEM folder) {
  if (!frameRequests.runCommand) return;
  // newFileFolder holds the folder only while the command runs and is null again afterwards, so a
  // New Source File started elsewhere later does not see it.
  newFileFolder = folder;
  frameRequests.runCommand(TreeCommand::NewSourceFile);
  newFileFolder = nullptr;
}

void KVProjectTree::removeNodeAsked(HTREEITEM node) {
  if (DocumentRecord* record = recordOf(node)) {
    // A record whose rename rule is None cannot leave the project: the user gets a status message
    // and a beep, with no prompt.
    if (record->documentKind().rename == RenameRule::None) {
      host.setStatusText(0, record->item->displayName + " belongs to every project and cannot be removed.");
      MessageBeep(MB_ICONWARNING);
      return;
    }
    const int answer = ask("Remove " + record->item->fileName + " from the project? The file stays on the disk.",
                           MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) removeFile(record, false);
    return;
  }
  if (!isUserFolder(node)) {
    MessageBeep(MB_ICONWARNING);
    return;
  }
  // A folder goes without a prompt, since Remove accepts only an empty one.
  if (sourceLayout.Remove(layoutIdOf(node)) != SourceLayout::Refusal::None) {
    host.setStatusText(0, "The folder " + textOf(node) + " cannot be deleted while it holds files or folders.");
    MessageBeep(MB_ICONWARNING);
    return;
  }
  TreeView_DeleteItem(treeViewWindow, node);
}

// Remove and Delete asks first: the file is gone from the disk afterwards.
void KVProjectTree::removeFile(DocumentRecord* record, bool deleteFile) {
  // Closing the document shows the next one, which would take the keyboard from the tree.
  if (!deleteFile) {
    // Without a removeFromProject handler nothing is removed, though the focus still returns to
    // the tree.
    if (frameRequests.removeFromProject) frameRequests.removeFromProject(record);
    SetFocus(treeViewWindow);
    return;
  }
  const std::string path = record->item->Path();
  // MB_DEFBUTTON2 makes No the default button, so pressing Enter keeps the file.
  const int answer = ask("Remove " + record->item->fileName + " from the project and delete the file " + path +
                             " from the disk?",
                         MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  if (answer != IDYES) return;
  host.removeDocument(record);
  SetFocus(treeViewWindow);
}

bool KVProjectTree::renameFile(DocumentRecord* record, const std::string& text) {
  if (!project) return false;
  // The project is asked first, so a refused name leaves the file, the record and the tree as they
  // were; a non-empty text is the refusal the user is told.
  const std::string refusal = project->RenameRefusal(*record->item, text);
  if (!refusal.empty()) {
    tellLater(refusal);
    return false;
  }
  const std::string oldFileName = record->item->fileName;
  // With the error code cleared first, a failure that sets no code yields an empty reason, and the
  // message then ends with a full stop instead of a colon.
  SetLastError(0);
  if (!project->RenameItem(*record->item, text)) {
    const std::string why = kvplatform::SystemReason(GetLastError());
    // The message shows the name the file would have taken, as RenamedFileName builds it from the
    // kind and the typed text.
    tellLater(oldFileName + " could not be renamed to " + KVProject::RenamedFileName(record->kind(), text) +
              (why.empty() ? "." : ": " + why));
    return false;
  }
  UpdateNode(record);
  // The frame is told of the rename only for a document that has a tab (nonzero tabId).
  if (record->tabId && frameRequests.renamed) frameRequests.renamed(record);
  return true;
}
