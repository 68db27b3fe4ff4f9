#include "runtime/win32/SystemBinding.h"

#include "runtime/core/Binding.h"
#include "runtime/win32/SystemCommand.h"

namespace kvrt {

namespace {

JSValue System(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, "kv.system", argc, argv);
  std::string command;
  if (!args.Count(1) || !args.String(0, "command", command)) return JS_EXCEPTION;
  const CommandOutcome outcome = RunCommand(command);
  if (!outcome.ran) {
    SetLastError(ctx, outcome.failure);
    return JS_NewInt32(ctx, -1);
  }
  ClearLastError(ctx);
  // Unsigned, as the system keeps it: an NTSTATUS such as 0xC0000005 stays positive and
  // never reads as the failure value -1.
  return JS_NewInt64(ctx, outcome.exitCode);
}

}  // namespace

void InstallSystem(JSContext* ctx, JSValueConst kv) { SetFunction(ctx, kv, "system", System, 1); }

}  // namespace kvrt
