/*
 * Decodes a picture file through the Windows Imaging Component into 32-bit BGRA pixels, turns it
 * upright by its orientation tag, and hands it out as a top-down DIB section. load refuses a
 * picture whose claimed or actual size is out of budget, and otherwise keeps the decoder, frame,
 * metadata reader and converted source. orientationTag and transform then work on that state, and
 * transform replaces converted with the turned copy. size and bitmap read converted and answer
 * only after a successful load; bitmap decodes again on each call and keeps only its latest
 * result.
 */
#include "resedit/Image.h"

#include <propidl.h>

#include <cstring>

#include <vector>

#include "common/Text.h"
#include "platform/Platform.h"
#include "resedit/PictureBudget.h"

namespace {

// CLSID_WICImagingFactory2, named here because older SDK headers lack it.
constexpr CLSID kImagingFactory2 = {0x317d06e8, 0x5f24, 0x433d, {0xbd, 0xf7, 0x79, 0xce, 0x68, 0xd8, 0xab, 0xc2}};

// Clears a PROPVARIANT on every way out.
struct Variant {
  Variant() { PropVariantInit(&value); }
  ~Variant() { PropVariantClear(&value); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  PROPVARIANT value;
};

// A frame header may follow several metadata segments of up to 64 KB each.
constexpr std::size_t kHeadBytes = 256 * 1024;

// Reads at most kHeadBytes from the start of the file; returns false only when the file cannot be
// opened.
bool ReadHead(const std::string& path, std::string& head) {
  const kvplatform::UniqueFile file(kvplatform::OpenFile(path, "rb"));
  if (!file) return false;
  head.resize(kHeadBytes);
  // Shrinks the string to the bytes actually read, so a 10-byte file gives a 10-byte head.
  head.resize(std::fread(head.data(), 1, head.size(), file.get()));
  return true;
}

}  // namespace

ZKImage::ZKImage() {
  // factoryReady records whether either factory was created; without one, load refuses at once.
  factoryReady = SUCCEEDED(CoCreateInstance(kImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                            reinterpret_cast<void**>(factory.put())));
  if (!factoryReady) {
    // Systems without the second factory still have the first.
    factoryReady = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER,
                                              IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put())));
  }
}

bool ZKImage::load(const std::string& path) {
  // loaded becomes false first, so after any failure below, size and bitmap answer nothing.
  loaded = false;
  if (!factoryReady) return false;
  loadedPath.clear();
  frames = 0;
  // 1 is also what orientationTag returns for a file without a tag, so transform is not applied.
  appliedOrientation = 1;
  // The previous picture's objects go before a new decode, the metadata reader and converted
  // source ahead of the frame and decoder they came from.
  metadata.reset();
  converted.reset();
  frame.reset();
  decoder.reset();
  // Cleared so that refusal() speaks only of this load.
  sizeRefusal.clear();

  // Wine's decoders decode the whole picture as the file is opened, so the size its header
  // claims is checked first; the frame's size catches the formats read no further here.
  std::string head;
  std::uint32_t claimedWidth = 0;
  std::uint32_t claimedHeight = 0;
  // A head that cannot be read, or whose size ClaimedPictureSize cannot tell, skips this check;
  // only a claimed size that fits rejects refuses, with sizeRefusal already set.
  if (ReadHead(path, head) && kvimage::ClaimedPictureSize(head, claimedWidth, claimedHeight) &&
      !fits(claimedWidth, claimedHeight)) {
    return false;
  }
  const kvtext::WideString widePath = kvtext::Utf8ToWide(path);
  if (FAILED(factory->CreateDecoderFromFilename(widePath.c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, decoder.put()))) {
    return false;
  }
  // Only the first frame is shown; a file with no frames is refused.
  if (FAILED(decoder->GetFrameCount(&frames)) || frames == 0) return false;
  if (FAILED(decoder->GetFrame(0, frame.put()))) return false;
  UINT width = 0;
  UINT height = 0;
  // The decoded size is checked as well, and a refused picture keeps no frame or decoder.
  if (FAILED(frame->GetSize(&width, &height)) || !fits(width, height)) {
    frame.reset();
    decoder.reset();
    return false;
  }
  // A frame without a metadata reader is still shown; orientationTag then falls back on the JPEG
  // head.
  if (FAILED(frame->GetMetadataQueryReader(metadata.put()))) metadata.reset();
  // transform and bitmap both work on this BGRA copy.
  if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.get(), converted.put()))) return false;
  loaded = true;
  loadedPath = path;

  const int tag = orientationTag(head);
  const kvimage::Orientation orientation = kvimage::OrientationFor(tag);
  // appliedOrientation takes the tag only when the pixels were turned; after a failed transform
  // the picture stays loaded but unturned.
  if (orientation.changesPicture() && transform(orientation)) appliedOrientation = tag;
  return loaded;
}

bool ZKImage::fits(std::uint32_t width, std::uint32_t height) {
  // Stores why the size is refused, or an empty text when it fits, so refusal() can explain a
  // failed load.
  sizeRefusal = kvimage::PictureSizeRefusal(width, height);
  return sizeRefusal.empty();
}

int ZKImage::orientationTag(std::string_view head) {
  if (metadata) {
    Variant value;
    // The metadata value counts only when it is an unsigned short; any other type falls through to
    // the head.
    if (SUCCEEDED(metadata->GetMetadataByName(L"/app1/ifd/{ushort=274}", &value.value)) && value.value.vt == VT_UI2) {
      return value.value.uiVal;
    }
  }
  GUID format = {};
  // Outside JPEG, or when the container format cannot be read, the picture counts as upright.
  if (FAILED(decoder->GetContainerFormat(&format)) || format != GUID_ContainerFormatJpeg) return 1;
  const int fromFile = kvimage::ReadJpegOrientation(head);
  // A zero result also becomes 1.
  return fromFile ? fromFile : 1;
}

bool ZKImage::transform(kvimage::Orientation orientation) {
  UINT width = 0;
  UINT height = 0;
  kvcom::Ptr<IWICBitmap> source;
  // Copies converted into a bitmap so that its pixels can be locked and read directly.
  if (FAILED(factory->CreateBitmapFromSource(converted.get(), WICBitmapNoCache, source.put()))) return false;
  if (FAILED(source->GetSize(&width, &height)) || width == 0 || height == 0) return false;
  const WICRect whole = {0, 0, static_cast<INT>(width), static_cast<INT>(height)};
  kvcom::Ptr<IWICBitmapLock> sourceLock;
  UINT stride = 0;
  UINT sourceBytes = 0;
  BYTE* sourcePixels = nullptr;
  // The last row must end inside the locked buffer: for 3 x 2 pixels with stride 12, 12 * 1 + 3 *
  // 4 = 24 bytes are needed.
  if (FAILED(source->Lock(&whole, WICBitmapLockRead, sourceLock.put())) || FAILED(sourceLock->GetStride(&stride)) ||
      FAILED(sourceLock->GetDataPointer(&sourceBytes, &sourcePixels)) || !sourcePixels ||
      static_cast<UINT64>(stride) * (height - 1) + static_cast<UINT64>(width) * 4 > sourceBytes) {
    return false;
  }

  // When swapsSides holds, a 4 x 2 source gives a 2 x 4 target.
  const UINT targetWidth = orientation.swapsSides() ? height : width;
  const UINT targetHeight = orientation.swapsSides() ? width : height;
  kvcom::Ptr<IWICBitmap> target;
  if (FAILED(factory->CreateBitmap(targetWidth, targetHeight, GUID_WICPixelFormat32bppBGR, WICBitmapCacheOnDemand,
                                   target.put()))) {
    return false;
  }
  const WICRect targetArea = {0, 0, static_cast<INT>(targetWidth), static_cast<INT>(targetHeight)};
  {
    kvcom::Ptr<IWICBitmapLock> targetLock;
    UINT targetBytes = 0;
    BYTE* targetPixels = nullptr;
    UINT targetStride = 0;
    if (FAILED(target->Lock(&targetArea, WICBitmapLockWrite, targetLock.put())) ||
        FAILED(targetLock->GetStride(&targetStride)) ||
        FAILED(targetLock->GetDataPointer(&targetBytes, &targetPixels)) || !targetPixels) {
      return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(targetWidth) * 4;
    if (static_cast<UINT64>(targetStride) * (targetHeight - 1) + rowBytes > targetBytes) return false;
    // With unpadded rows, OrientPixels writes straight into the target.
    if (targetStride == rowBytes) {
      kvimage::OrientPixels(sourcePixels, width, height, stride, orientation, targetPixels);
    } else {
      // The turned pixels come densely; a padded target takes them row by row.
      std::vector<std::uint8_t> dense(static_cast<std::size_t>(width) * height * 4);
      kvimage::OrientPixels(sourcePixels, width, height, stride, orientation, dense.data());
      for (UINT row = 0; row < targetHeight; ++row) {
        // Row r starts at r * rowBytes in dense and at r * targetStride in the target; for a
        // 3-pixel-wide target with stride 16, row 1 goes from byte 12 to byte 16.
        std::memcpy(targetPixels + static_cast<std::size_t>(row) * targetStride, dense.data() + row * rowBytes,
                    rowBytes);
      }
    }
  }
  sourceLock.reset();
  kvcom::Ptr<IWICBitmapSource> turned;
  if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, target.get(), turned.put()))) return false;
  // converted is replaced only when every step has succeeded; after any failure above it keeps the
  // unturned picture.
  converted.swap(turned);
  return true;
}

bool ZKImage::size(UINT& width, UINT& height) const {
  return loaded && converted && SUCCEEDED(converted->GetSize(&width, &height));
}

HBITMAP ZKImage::bitmap() {
  if (!loaded) return nullptr;
  // The previous bitmap goes first, so a failed call returns null and keeps none.
  displayBitmap.reset();
  UINT width = 0;
  UINT height = 0;
  // Keeps the stride and the byte count within a signed 32-bit value: 8192 x 65536 pixels gives
  // 32768 * 65536 = 2^31 bytes and is refused.
  if (!size(width, height) || width == 0 || height == 0 || width > 0x7FFF'FFFF / 4) return nullptr;
  const UINT stride = width * 4;
  if (static_cast<UINT64>(stride) * height > 0x7FFF'FFFF) return nullptr;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = nullptr;
  {
    // The screen DC is needed only to create the section and is released at the end of the block.
    const kvwin::WindowDc screen(nullptr);
    section = CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  }
  // made owns the section at once, so each early return below frees it.
  kvwin::Bitmap made(section);
  if (!made || !bits) return nullptr;
  const WICRect whole = {0, 0, static_cast<INT>(width), static_cast<INT>(height)};
  if (FAILED(converted->CopyPixels(&whole, stride, stride * height, static_cast<BYTE*>(bits)))) return nullptr;
  // The handle stays owned here and is valid only until the next call to bitmap replaces it.
  displayBitmap = std::move(made);
  return displayBitmap.get();
}
