// kv.XML: a parsed XML document queried by XPath.
#pragma once

#include <quickjs/quickjs.h>

namespace kvrt {

void InstallXml(JSContext* ctx, JSValueConst kv);

}  // namespace kvrt
