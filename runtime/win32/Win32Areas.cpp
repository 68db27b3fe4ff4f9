#include "runtime/win32/Win32Areas.h"

#include "runtime/win32/FsArea.h"

namespace kvrt {

void InstallWin32Areas(JSContext* ctx, JSValueConst kv) {
  // One call per area, e.g. InstallDialogs(ctx, kv);
  InstallFs(ctx, kv);
}

}  // namespace kvrt
