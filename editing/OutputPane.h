// KVOutputDialog: the read-only results pane along the bottom of the document area, with a
// header band captioned "Output" and a close button. Find in files writes its report here; a
// double click or Enter on a line "name(line)..." opens that document at that line, and F4 and
// Shift+F4 open the next and previous such line. The pane's top edge is dragged to change its
// height; Escape in the text hides the pane.
#pragma once

#include <windows.h>

#include <Scintilla.h>

#include <string>

#include "ui/DocumentHost.h"
#include "ui/Framework.h"
#include "ui/Handles.h"

class KVOutputDialog : public KVDialog {
public:
  // Heights at 96 DPI: the drag zone above the header band, and the zone with the band.
  static constexpr int kDragZone = 5;
  static constexpr int kHeaderHeight = 25;
  static constexpr int kMinimumHeight = 51;
  static constexpr int kTextId = 5000;

  explicit KVOutputDialog(KVDocumentHost& host);
  ~KVOutputDialog() override;

  // Creates the pane hidden as a child of the frame, at a rectangle in its client coordinates.
  bool createPane(HWND frame, int x, int y, int width, int height);
  // Adds text at the text's caret (its end unless the user moved it) and scrolls to it.
  void append(const std::string& text);
  // Forgets the text, the search and the hit opened last.
  void clear();
  // What the report's hits are matches of: opening a hit selects the match in its line.
  void setSearch(const std::string& text, bool matchCase);
  // Opens the hit after (forward) or before the one opened last; after a clear, the first or
  // the last. False when there is none.
  bool openNextHit(bool forward);
  // Both lay the frame out again when the visibility changes.
  void show();
  void hide();
  // The highest the top edge may be dragged, in the frame's client coordinates.
  void setMinimumTop(int top) { minimumTop = top; }
  // The size the frame's layout gave the pane, before it moves the pane's window there.
  void setSize(int width, int height) {
    paneWidth = width;
    paneHeight = height;
  }
  bool visible() const { return shown; }
  // The pane's height with its header band, read by the frame's layout.
  int height() const { return paneHeight; }

  // The read-only Scintilla that holds the pane's lines.
  HWND scintillaWindow() const { return text; }
  // The text component, through its direct function; 0 while it has none.
  sptr_t call(unsigned int message, uptr_t wParam = 0, sptr_t lParam = 0) const;
  bool dragging() const { return drag.active; }

  INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  struct Drag {
    bool active = false;
    int startY = 0;       // the mouse when the drag began, frame coordinates
    int startTop = 0;     // the pane's top then
    RECT drawn = {};      // the bar on the screen, empty when none
    RECT proposed = {};   // where the pane's top would go
  };

  void onInitDialog();
  void configureText();
  void onEraseBackground(HDC dc);
  void onPaint();
  void onSize(int newWidth, int newHeight);
  void onMouseMove(int x, int y);
  void onLeftButtonDown(int y);
  void onLeftButtonUp(int x, int y);
  void onMouseLeave();
  bool onSetCursor();
  void onNotify(const NMHDR& header);
  bool openLine(Sci_Position line);
  std::string lineText(Sci_Position line) const;
  void drawCloseButton(HDC dc) const;
  void setHover(bool hover);

  void beginDrag(int y);
  void moveDrag(int y);
  void endDrag();
  void cancelDrag();
  void drawBar(const RECT& bar) const;
  // The mouse's y in the frame's client coordinates, from one in the pane's.
  int frameY(int y) const;

  KVDocumentHost& host;
  kvwin::Brush headerBrush;
  kvwin::Bitmap buttons;
  kvwin::Bitmap dragPattern;
  kvwin::Brush dragBrush;
  HWND text = nullptr;
  bool shown = false;
  int paneWidth = 0;
  int paneHeight = 0;
  int minimumTop = 0;
  SciFnDirect directFunction = nullptr;
  sptr_t directPointer = 0;
  RECT closeButton = {};
  bool closeHover = false;
  bool tracking = false;
  Drag drag;
  Sci_Position currentHit = -1;
  std::string searchText;
  bool searchMatchCase = false;
};
