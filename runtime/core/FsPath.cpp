/*
 * Installs kv.fs.path. A single table lists each operation's script name, its full name for
 * messages, and the winpath function it calls. One native function, Call, serves every entry and
 * picks it by the magic number it was registered with, which is the entry's index. Queries take
 * one string, and edits take the path and a second string whose argument name the table gives.
 */
#include "runtime/core/FsPath.h"

#include <string>
#include <string_view>

#include "runtime/core/Binding.h"
#include "runtime/core/WindowsPath.h"

namespace kvrt {
namespace {

using Query = std::string (*)(std::string_view);
using Edit = std::string (*)(std::string_view, std::string_view);

struct Operation {
  const char* name;
  const char* fullName;
  Query query;         // one of query and edit is set
  Edit edit;
  const char* second;  // the edit's second argument
};

// The index of an entry is its magic number, because InstallFsPath registers the entries in this
// order.
constexpr Operation kOperations[] = {
    {"extension", "kv.fs.path.extension", winpath::Extension, nullptr, nullptr},
    {"filename", "kv.fs.path.filename", winpath::Filename, nullptr, nullptr},
    {"parentPath", "kv.fs.path.parentPath", winpath::ParentPath, nullptr, nullptr},
    {"relativePath", "kv.fs.path.relativePath", winpath::RelativePath, nullptr, nullptr},
    {"removeFilename", "kv.fs.path.removeFilename", winpath::RemoveFilename, nullptr, nullptr},
    {"replaceExtension", "kv.fs.path.replaceExtension", nullptr, winpath::ReplaceExtension, "newExtension"},
    {"replaceFilename", "kv.fs.path.replaceFilename", nullptr, winpath::ReplaceFilename, "newFilename"},
    {"rootDirectory", "kv.fs.path.rootDirectory", winpath::RootDirectory, nullptr, nullptr},
    {"rootName", "kv.fs.path.rootName", winpath::RootName, nullptr, nullptr},
    {"rootPath", "kv.fs.path.rootPath", winpath::RootPath, nullptr, nullptr},
    {"stem", "kv.fs.path.stem", winpath::Stem, nullptr, nullptr},
};

JSValue Call(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv, int magic) {
  const Operation& op = kOperations[magic];
  Args args(ctx, op.fullName, argc, argv);
  std::string path, second;
  // Edits need two arguments and queries one; when Args rejects them, JS_EXCEPTION is returned.
  if (!args.Count(op.edit ? 2 : 1) || !args.String(0, "path", path)) return JS_EXCEPTION;
  if (op.edit && !args.String(1, op.second, second)) return JS_EXCEPTION;
  return NewString(ctx, op.edit ? op.edit(path, second) : op.query(path));
}

}  // namespace

void InstallFsPath(JSContext* ctx, JSValueConst fs) {
  JSValue path = NewNamespace(ctx, fs, "path");
  int magic = 0;
  for (const Operation& op : kOperations) {
    // The declared length, 2 or 1, matches the argument count Call checks for that entry.
    JS_SetPropertyStr(ctx, path, op.name,
                      JS_NewCFunctionMagic(ctx, Call, op.name, op.edit ? 2 : 1, JS_CFUNC_generic_magic, magic++));
  }
  // Only the local reference to the namespace object is released here.
  JS_FreeValue(ctx, path);
}

}  // namespace kvrt
