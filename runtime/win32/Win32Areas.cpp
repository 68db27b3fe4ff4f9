/*
 * Adds each Windows-dependent area of the kv API (dialogs, files, system, XML and windows) to the
 * kv object in turn.
 */
#include "runtime/win32/Win32Areas.h"

#include "runtime/win32/DialogBindings.h"
#include "runtime/win32/FsArea.h"
#include "runtime/win32/SystemBinding.h"
#include "runtime/win32/WindowArea.h"
#include "runtime/win32/XmlBinding.h"

namespace kvrt {

void InstallWin32Areas(JSContext* ctx, JSValueConst kv) {
  InstallDialogs(ctx, kv);
  InstallFs(ctx, kv);
  InstallSystem(ctx, kv);
  InstallXml(ctx, kv);
  InstallWindow(ctx, kv);
}

}  // namespace kvrt
