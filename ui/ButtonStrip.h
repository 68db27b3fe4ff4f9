// The strips of small button pictures that panes draw their buttons from: one row of square
// cells side by side in a bitmap resource.
#pragma once

#include "ui/Handles.h"

namespace kvwin {

constexpr int kButtonCellSize = 16;

// The strip when the resource is there and holds all its cells, else no bitmap, so that a
// pane falls back to drawing its buttons itself instead of blitting past the picture.
Bitmap LoadButtonStrip(int resourceId, int cellCount);

}  // namespace kvwin
