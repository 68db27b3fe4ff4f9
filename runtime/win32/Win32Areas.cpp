#include "runtime/win32/Win32Areas.h"

namespace kvrt {

void InstallWin32Areas(JSContext*, JSValueConst) {
  // One call per area, e.g. InstallDialogs(ctx, kv);
}

}  // namespace kvrt
