// Opening, activating, saving and closing the documents of the open project.
#include "app/frame/FrameWindow.h"

#include <algorithm>

#include "common/PathName.h"
#include "common/Text.h"
#include "platform/AtomicFile.h"
#include "designer/PropertyGrid.h"
#include "editing/TabControl.h"
#include "platform/Platform.h"
#include "project/FileUtil.h"
#include "project/ProjectTree.h"
#include "search/FindReplacePanel.h"

// Shows the record's document, creating its editor on the first call; a record that knownRecord
// rejects is ignored. A record that already has an editor goes straight to activateDocument, so
// calling this again on an open document only focuses it and moves its caret.
void KVFrameWindow::openDocument(DocumentRecord* record, int line, int position) {
  if (!knownRecord(record)) return;
  // A pending property-grid edit is committed before another document can take the screen.
  commitFloatingEdits();
  if (!record->editor) {
    // When there is no makeEditor factory, or it has no editor for this kind, the document stays
    // closed and only status pane 0 says why.
    std::unique_ptr<KVEditorBase> editor = makeEditor ? makeEditor(record->kind()) : nullptr;
    if (!editor) {
      setStatusText(0, record->item->displayName + " cannot be opened: there is no editor for this kind of file.");
      return;
    }
    const kvframe::Rect area = editorArea();
    // A failed create may leave a window behind, and it is destroyed here. The record keeps no
    // editor, so a later call tries again from the start.
    if (!editor->create(record, window, area.x, area.y, area.width, area.height)) {
      if (editor->editorWindow && IsWindow(editor->editorWindow)) DestroyWindow(editor->editorWindow);
      const std::string why = editor->failure();
      message(record->item->Path() + " could not be opened" + (why.empty() ? "." : ": " + why + "."),
              MB_OK | MB_ICONERROR);
      return;
    }
    // The record takes the editor only after create succeeded, and the tab is added after that, so
    // a tab always belongs to a record with an editor.
    record->editor = std::move(editor);
    record->tabId = tabStrip->add(record);
    // For documents that are not text, -1 stands for no position. activateDocument uses line and
    // position only for text documents.
    if (!record->isText()) line = position = -1;
    // Said once the frame is on the screen: a project reopened at start opens its documents
    // before the frame is shown.
    if (!record->editor->readProblem().empty()) {
      // The record pointer travels in LPARAM. onReadProblem checks it against the known records
      // again, because the document may be closed before the message arrives.
      PostMessageW(window, kReadProblemNotice, 0, reinterpret_cast<LPARAM>(record));
    }
  }
  activateDocument(record, line, position);
}

// The posted pointer is used only once knownRecord accepts it, and the problem is read again from
// the editor. A document whose editor is gone by then shows nothing.
void KVFrameWindow::onReadProblem(const DocumentRecord* posted) {
  const DocumentRecord* record = knownRecord(posted);
  const std::string problem = record && record->editor ? record->editor->readProblem() : std::string();
  if (problem.empty()) return;
  message(record->item->Path() + " could not be read: " + problem +
              ".\n\nIt opens empty, and the file is written only when you change it and save.",
          MB_OK | MB_ICONERROR);
}

// Makes the record's editor the one window that is shown, enabled and focused. If the record is
// already active, the editor is only refocused and, for text, moved to line and position.
// Otherwise the previous editor is hidden and disabled before the new one is shown.
void KVFrameWindow::activateDocument(DocumentRecord* record, int line, int position) {
  if (!record || !record->editor) return;
  if (record == active) {
    SetFocus(record->editor->editorWindow);
    if (record->isText()) {
      record->editor->showPosition(line, position);
      updateStatusBar();
    }
    return;
  }
  // Status panes 1 and 2 and the property grid describe the previous document, so they are cleared
  // before the switch.
  commitFloatingEdits();
  setStatusText(1, "");
  setStatusText(2, "");
  if (propertyGrid) propertyGrid->hide();
  hideFindPanelUnlessOn(record);
  tabStrip->select(record->tabId);
  if (active && active->editor) {
    ShowWindow(active->editor->editorWindow, SW_HIDE);
    EnableWindow(active->editor->editorWindow, FALSE);
  }
  // When no document was active, the whole frame is invalidated after the switch so that the
  // client area painted while it was empty is redrawn.
  const bool hintShown = active == nullptr;
  const HWND editor = record->editor->editorWindow;
  ShowWindow(editor, SW_SHOW);
  EnableWindow(editor, TRUE);
  UpdateWindow(editor);
  SetFocus(editor);
  // active changes only after the new window is shown and focused, so activated() and
  // updateCommandStates see the new document.
  active = record;
  record->editor->activated();
  if (hintShown) InvalidateRect(window, nullptr, TRUE);
  if (record->isText()) {
    record->editor->showPosition(line, position);
    updateStatusBar();
  }
  updateCommandStates();
}

void KVFrameWindow::commitFloatingEdits() {
  if (propertyGrid) propertyGrid->commitPendingEdit();
}

// Returns true when nothing needs writing: read-only kinds and unmodified editors count as saved.
// False means an unknown record, a missing editor or a failed save, and a failed save has already
// been reported in a message box.
bool KVFrameWindow::saveDocument(DocumentRecord* record) {
  if (!knownRecord(record)) return false;
  if (record->documentKind().readOnly) return true;
  if (!record->editor) return false;
  // What the user did not change is not written: the file may have been changed elsewhere
  // since, or be one the editor could not read.
  if (!record->editor->modified) return true;
  const bool saved = record->editor->save();
  // The tab is repainted whether or not the save worked, so that it can follow the editor's
  // modified state after the attempt.
  tabStrip->repaintTab(record->tabId);
  if (!saved) {
    const std::string why = record->editor->failure();
    message(record->item->Path() + " could not be saved" + (why.empty() ? "." : ": " + why + "."),
            MB_OK | MB_ICONERROR);
  }
  return saved;
}

// Stops at the first document that fails to save and then skips rescan. Records whose editor
// window no longer exists are passed over.
bool KVFrameWindow::saveAll() {
  for (const auto& record : records) {
    if (record->editor && IsWindow(record->editor->editorWindow) && !saveDocument(record.get())) return false;
  }
  rescan();
  return true;
}

// Code assistance learns the project from its saved files.
void KVFrameWindow::rescan() {
  if (projectOpen()) codeAssistance.Rescan(*projectModel);
}

// A single save rescans only for kinds flagged rescansOnSave, while saveAll rescans once every
// save has succeeded.
void KVFrameWindow::saveActiveDocument() {
  if (!active || !saveDocument(active)) return;
  if (active->documentKind().rescansOnSave) rescan();
}

// Starts from the tab strip's saved tabs and pairs each entry with tabList by index, stopping at
// the shorter list. Each entry's line receives the editor's first visible line, not the caret's
// line. A tab with no editor or no caret keeps what savedTabs gave it.
SavedTabs KVFrameWindow::tabsToSave() const {
  SavedTabs saved = tabStrip->savedTabs();
  const auto& tabs = tabStrip->tabList();
  for (std::size_t i = 0; i < tabs.size() && i < saved.tabs.size(); ++i) {
    const DocumentRecord* record = tabStrip->recordOf(tabs[i].id);
    if (!record || !record->editor) continue;
    if (const std::optional<KVEditorBase::Caret> caret = record->editor->caret()) {
      saved.tabs[i].line = caret->firstVisibleLine;
      saved.tabs[i].position = caret->position;
    }
  }
  return saved;
}

// Returns false only when the user cancels, or chooses Yes and the save fails; in both cases the
// document stays open. An unknown record, or one with no editor, counts as already closed.
bool KVFrameWindow::closeDocument(DocumentRecord* record) {
  if (!knownRecord(record) || !record->editor) return true;
  commitFloatingEdits();
  if (record->editor->modified) {
    const kvtext::WideString question = kvtext::Utf8ToWide("Save changes to " + record->item->displayName + "?");
    int button = IDCANCEL;
    // button starts as IDCANCEL, so if TaskDialog does not set it, the document stays open.
    TaskDialog(window, nullptr, L"KelVox Studio", question.c_str(), nullptr,
               TDCBF_YES_BUTTON | TDCBF_NO_BUTTON | TDCBF_CANCEL_BUTTON, TD_INFORMATION_ICON, &button);
    if (active && active->editor) SetFocus(active->editor->editorWindow);
    if (button == IDCANCEL) return false;
    if (button == IDYES && !saveDocument(record)) return false;
    // After Yes (saved) or No, the changes are discarded so that the editor no longer counts as
    // modified when it is destroyed.
    record->editor->discardChanges();
  }
  const bool wasActive = record == active;
  if (findReplace && findReplace->target() == record) findReplace->hide();
  if (wasActive) {
    setStatusText(1, "");
    setStatusText(2, "");
    if (propertyGrid) propertyGrid->hide();
    // The focus would otherwise pass to whichever child comes next, the tab strip among them.
    SetFocus(window);
  }
  destroyEditor(record);
  if (wasActive) {
    active = nullptr;
    InvalidateRect(window, nullptr, TRUE);
  }
  // Command states are refreshed here only when the tab strip's remove returns false.
  if (!tabStrip->remove(record)) updateCommandStates();
  return true;
}

// Closes the document, removes it from the project and then deletes its file from the disk.
// Returns false if the close was cancelled or the model no longer lists the item. A failed delete
// is reported but still returns true, because the item has already left the project.
bool KVFrameWindow::removeDocument(DocumentRecord* record) {
  if (!knownRecord(record) || !closeDocument(record)) return false;
  const auto& items = projectModel->Items();
  const bool listed =
      std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.get() == record->item; });
  if (!listed) return false;
  // The path is copied now because the erase below destroys the record, and record must not be
  // used after that.
  const std::string path = record->item->Path();
  if (record->treeNode) tree->removeNode(record);
  projectModel->RemoveItem(record->item);
  records.erase(std::remove_if(records.begin(), records.end(), [&](const auto& r) { return r.get() == record; }),
                records.end());
  kvplatform::FileError error;
  if (!kvplatform::DeleteFileSayingWhy(path, &error)) {
    message("The file " + path + " was removed from the project but could not be deleted: " + error.reason,
            MB_OK | MB_ICONERROR);
  }
  return true;
}

// Creates a record for an item the caller has already added to the project model. The record is
// placed at the tree's top level (null parent), selected and opened. It is returned even if no
// editor could be made.
DocumentRecord* KVFrameWindow::addDocument(ProjectItem* item) {
  if (!item) return nullptr;
  records.push_back(std::make_unique<DocumentRecord>(item));
  DocumentRecord* record = records.back().get();
  tree->PlaceNode(record, nullptr);
  tree->SelectNode(record->treeNode);
  openDocument(record, -1, -1);
  return record;
}

// Paths are compared without regard to case and only within the given kind; the first match wins.
DocumentRecord* KVFrameWindow::findDocument(const std::string& path, ProjectItemType kind) {
  for (const auto& record : records) {
    if (record->kind() == kind && kvtext::EqualsNoCase(record->item->Path(), path)) return record.get();
  }
  return nullptr;
}

// Unlike findDocument, this compares display names with case and across all kinds.
DocumentRecord* KVFrameWindow::documentNamed(const std::string& displayName) {
  for (const auto& record : records) {
    if (record->item->displayName == displayName) return record.get();
  }
  return nullptr;
}

DocumentRecord* KVFrameWindow::firstDocument() { return records.empty() ? nullptr : records.front().get(); }

// The record itself stays in records with no editor; callers that drop the record erase it
// afterwards.
void KVFrameWindow::destroyEditor(DocumentRecord* record) {
  if (!record->editor) return;
  if (record->editor->editorWindow && IsWindow(record->editor->editorWindow)) {
    DestroyWindow(record->editor->editorWindow);
  }
  record->editor.reset();
}

// When the new file name equals the item's own name, or is free in the kind's folder, the bytes
// are written over target in one step, and a free name is then added through AddFile. When another
// file already has the name, AddFile receives the source path instead. Every false return sets
// why.
bool KVFrameWindow::replaceProjectIcon(DocumentRecord* record, const std::string& iconPath, std::string& why) {
  if (!knownRecord(record) || record->documentKind().build != BuildRole::Icon || !projectOpen()) {
    why = "no project is open";
    return false;
  }
  const std::string fileName = kvpath::FileNameOf(iconPath);
  // FileNameOf keeps only the name, so for an iconPath of C:\art\app.ico, target becomes the
  // project folder plus the kind's subfolder plus app.ico.
  const std::string folder = projectModel->Folder() + KVProject::SubFolder(record->kind());
  const std::string target = folder + fileName;
  // The comparison ignores case, so App.ico and app.ico count as the same name, as they do for
  // Windows file names.
  const bool sameName = kvtext::EqualsNoCase(record->item->fileName, fileName);
  if (sameName || !kvplatform::PathExists(target)) {
    // The icon's own name, or a free one: the bytes replace the file in one step, so a failed
    // write leaves the project's icon as it was.
    std::string bytes;
    if (!ReadFileBytes(iconPath, bytes)) {
      why = iconPath + " cannot be read";
      return false;
    }
    kvplatform::FileError error;
    if (!kvplatform::SaveFileAtomically(target, bytes, &error)) {
      why = error.reason;
      return false;
    }
    // With the same name, the item already refers to target, so only a new name goes through
    // AddFile.
    if (!sameName && !projectModel->AddFile(target, record->kind())) {
      why = "the project cannot take " + fileName + " as its icon";
      return false;
    }
  } else if (!projectModel->AddFile(iconPath, record->kind())) {
    // Another file of the resources folder has this name: the project copies the icon under
    // a free one.
    why = "it could not be copied into " + folder;
    return false;
  }
  // The tree node is refreshed on every successful path.
  tree->UpdateNode(record);
  return true;
}
