// ZKImage: decodes the first frame of any picture the Windows Imaging Component reads into
// 32-bit BGRA, turned upright by its EXIF orientation, and makes a top-down 32-bit DIB
// section of it for display.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "ui/Handles.h"
#include "platform/win32/ComPtr.h"
#include "resedit/Orientation.h"

class ZKImage {
public:
  ZKImage();
  ZKImage(const ZKImage&) = delete;
  ZKImage& operator=(const ZKImage&) = delete;

  // False also for a picture larger than the viewer shows (resedit/PictureBudget.h), which
  // is refused before it is decoded; refusal() then says why.
  bool load(const std::string& path);
  // The display bitmap, owned by this object; null without a loaded image.
  HBITMAP bitmap();
  // The converted picture's size; false without a loaded image.
  bool size(UINT& width, UINT& height) const;

  const std::string& path() const { return loadedPath; }
  UINT frameCount() const { return frames; }
  // The EXIF orientation applied by the last load, 1 when none was.
  int orientation() const { return appliedOrientation; }
  // Why the last load refused the picture for its size; empty when it did not.
  const std::string& refusal() const { return sizeRefusal; }

private:
  // The orientation tag through WIC's metadata reader; where that has none (Wine has no JPEG
  // metadata reader), from the EXIF block in the file's first bytes.
  int orientationTag(std::string_view head);
  // Refuses a picture over the budget; true when it fits.
  bool fits(std::uint32_t width, std::uint32_t height);
  bool transform(kvimage::Orientation orientation);

  std::string loadedPath;
  std::string sizeRefusal;
  bool factoryReady = false;
  bool loaded = false;
  KVComPtr<IWICImagingFactory> factory;
  KVComPtr<IWICBitmapDecoder> decoder;
  KVComPtr<IWICBitmapFrameDecode> frame;
  KVComPtr<IWICMetadataQueryReader> metadata;
  KVComPtr<IWICBitmapSource> converted;
  UINT frames = 0;
  int appliedOrientation = 1;
  kvwin::Bitmap displayBitmap;
};
