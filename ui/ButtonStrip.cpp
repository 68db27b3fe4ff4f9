#include "ui/ButtonStrip.h"

namespace kvwin {

Bitmap LoadButtonStrip(int resourceId, int cellCount) {
  // A DIB section keeps the picture's own colours, so the transparent key colour still
  // matches exactly on a display of fewer colours.
  Bitmap strip(static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP,
                                                0, 0, LR_CREATEDIBSECTION)));
  BITMAP info = {};
  if (strip && (GetObjectW(strip.get(), sizeof info, &info) != sizeof info ||
                info.bmWidth < kButtonCellSize * cellCount || info.bmHeight < kButtonCellSize)) {
    strip.reset();
  }
  return strip;
}

}  // namespace kvwin
