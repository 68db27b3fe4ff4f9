// kv.msgbox and the file windows: kv.openFileWindow, kv.saveFileWindow, kv.openDirectoryWindow.
#pragma once

#include <quickjs/quickjs.h>

namespace kvrt {

void InstallDialogs(JSContext* ctx, JSValueConst kv);

}  // namespace kvrt
