// KVEditorBase: what every document editor offers the frame. The frame creates an editor
// when a document opens, calls these operations for the menu and toolbar commands, and
// destroys it when the document closes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

struct DocumentRecord;

class KVEditorBase {
public:
  // Where the caret of a text editor is, all counted from 0: the status bar shows line and
  // column of the selection's end; the project file keeps the first visible line and the
  // caret's position.
  struct Caret {
    int line = 0;
    int column = 0;
    int firstVisibleLine = 0;
    int position = 0;
  };

  // Posted by an editor to the frame, its window's parent, with the document record as
  // lParam whenever its modified flag changes.
  static constexpr UINT kModifiedNotice = WM_USER + 2;
  // Sent by a text editor to the frame, with the record as lParam, when its caret moved or
  // it took the focus, so the status bar shows where the caret is.
  static constexpr UINT kCaretNotice = WM_USER + 3;

  virtual ~KVEditorBase() = default;

  // Loads the document and creates the editor's window as a child of parent at the given
  // rectangle (device pixels); sets editorWindow and the record's editor.
  virtual bool create(DocumentRecord*, HWND, int, int, int, int) { return false; }
  virtual bool save() { return false; }
  virtual void cut() {}
  virtual void copy() {}
  virtual void paste() {}
  // Removes the selection.
  virtual void deleteSelection() {}
  virtual void undo() {}
  virtual void redo() {}

  // Why the last create or save failed, in words for a message; empty when nothing failed
  // or the editor cannot tell.
  virtual std::string failure() const { return {}; }
  // Why the editor opened without the content of its file, which exists but could not be read
  // as its kind, in words for a message; empty when the file was read or is new.
  virtual std::string readProblem() const { return {}; }
  // The caret of an editor that has one.
  virtual std::optional<Caret> caret() const { return std::nullopt; }
  // Brings a line into view with the caret at position (or at the line's start when position
  // is negative); a negative line does nothing.
  virtual void showPosition(int /*line*/, int /*position*/) {}
  // Selects the first occurrence of text in a line; nothing changes when it has none.
  virtual void selectInLine(int /*line*/, const std::string& /*text*/, bool /*matchCase*/) {}
  // A WM_NOTIFY the editor's window sent to the frame, its parent, while it is active.
  virtual void notified(const NMHDR& /*header*/) {}
  // The document came to the front: panes that serve the editor in front follow it.
  virtual void activated() {}

  // The user chose not to keep the unsaved changes of a document that closes next: it counts
  // as unchanged from now on, so that nothing asks about it again, and its tab follows.
  void discardChanges() { reportSavePoint(editorWindow ? GetParent(editorWindow) : nullptr, false); }

  DocumentRecord* document = nullptr;
  // 1 while the document has unsaved changes. Only the editor changes it, and it tells the
  // frame each time, which marks the tab.
  unsigned char modified = 0;
  // Set by editors whose child controls are reached with Tab and the arrow keys.
  unsigned char dialogNavigation = 0;
  HWND editorWindow = nullptr;

protected:
  // Sets the modified flag and tells the frame with kModifiedNotice, once per change from
  // saved to modified.
  void setModified(HWND frame) {
    if (modified) return;
    modified = 1;
    if (frame) PostMessageW(frame, kModifiedNotice, 0, reinterpret_cast<LPARAM>(document));
  }
  // The same for an editor whose own component knows when the document is back at its
  // saved state; the tab follows at once.
  void reportSavePoint(HWND frame, bool leftSavePoint) {
    if (modified == static_cast<unsigned char>(leftSavePoint)) return;
    modified = leftSavePoint ? 1 : 0;
    if (frame) SendMessageW(frame, kModifiedNotice, 0, reinterpret_cast<LPARAM>(document));
  }
};
