#include "runtime/core/Areas.h"

namespace kvrt {

void InstallAreas(JSContext*, JSValueConst) {
  // One call per area, e.g. InstallFs(ctx, kv);
}

}  // namespace kvrt
