/*
 * Installs kv.fs, script functions over the winfs operations, each of which returns a Win32 error
 * code. Every binding checks its arguments through Args (JS_EXCEPTION when wrong), runs one
 * operation and lets Outcome turn the code into kv.lastError(). The script gets a boolean, a count
 * or -1, or a string that is returned either way. Several names share one C function told apart by
 * its magic number. findFirst and findNext share one walk object per context holding a snapshot of
 * names and a cursor. InstallFsPath and InstallFsFile then add their functions to the same kv.fs.
 */
#include "runtime/win32/FsArea.h"

#include <windows.h>

#include <string>
#include <vector>

#include "runtime/core/Binding.h"
#include "runtime/core/FsPath.h"
#include "runtime/win32/FsFile.h"
#include "runtime/win32/FsOperations.h"
#include "runtime/win32/SystemError.h"

namespace kvrt {
namespace {

// Sets kv.lastError() from the outcome of one operation; true when it worked.
bool Outcome(JSContext* ctx, DWORD error) {
  // Success clears the last error so an earlier failure is not reported again.
  if (error == ERROR_SUCCESS) {
    ClearLastError(ctx);
    return true;
  }
  SetLastSystemError(ctx, error);
  return false;
}

// "Is it there?" has no failure when the answer is no.
bool IsAbsence(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Exactly one argument, which must be a string.
bool OnePath(Args& args, std::string& path) { return args.Count(1) && args.String(0, "path", path); }

// Exactly two string arguments; first and second are the names Args is given for them.
bool TwoPaths(Args& args, const char* first, const char* second, std::string& a, std::string& b) {
  return args.Count(2) && args.String(0, first, a) && args.String(1, second, b);
}

JSValue ReadFile(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, "kv.fs.readFile", argc, argv);
  std::string path, bytes;
  if (!OnePath(args, path)) return JS_EXCEPTION;
  // The string is returned whether or not the read worked; only kv.lastError() tells a failure
  // apart.
  Outcome(ctx, winfs::ReadWholeFile(path, bytes));
  return NewString(ctx, bytes);
}

// The magic number is 1 for appendFile and 0 for writeFile.
JSValue WriteFile(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv, int append) {
  Args args(ctx, append ? "kv.fs.appendFile" : "kv.fs.writeFile", argc, argv);
  std::string path, data;
  if (!TwoPaths(args, "path", "data", path, data)) return JS_EXCEPTION;
  return JS_NewBool(ctx, Outcome(ctx, winfs::WriteWholeFile(path, data, append != 0)));
}

// The magic number is 1 for copyDirectory, which copies the whole tree, and 0 for copyFile.
JSValue CopyFile(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv, int tree) {
  Args args(ctx, tree ? "kv.fs.copyDirectory" : "kv.fs.copyFile", argc, argv);
  std::string source, destination;
  if (!TwoPaths(args, "source", "destination", source, destination)) return JS_EXCEPTION;
  const DWORD error = tree ? winfs::CopyTree(source, destination) : winfs::CopyOneFile(source, destination);
  return JS_NewBool(ctx, Outcome(ctx, error));
}

JSValue Rename(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, "kv.fs.rename", argc, argv);
  std::string from, to;
  if (!TwoPaths(args, "oldPath", "newPath", from, to)) return JS_EXCEPTION;
  return JS_NewBool(ctx, Outcome(ctx, winfs::Rename(from, to)));
}

JSValue CreateDirectory(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, "kv.fs.createDirectory", argc, argv);
  std::string path;
  if (!OnePath(args, path)) return JS_EXCEPTION;
  return JS_NewBool(ctx, Outcome(ctx, winfs::CreateFolders(path)));
}

JSValue DeleteDirectory(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, "kv.fs.deleteDirectory", argc, argv);
  std::string path;
  if (!OnePath(args, path)) return JS_EXCEPTION;
  std::int64_t removed = 0;
  // The number of entries removed, or -1 when the delete failed.
  return JS_NewInt64(ctx, Outcome(ctx, winfs::DeleteTree(path, removed)) ? removed : -1);
}

JSValue DeleteFile(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, "kv.fs.deleteFile", argc, argv);
  std::string path;
  if (!OnePath(args, path)) return JS_EXCEPTION;
  return JS_NewBool(ctx, Outcome(ctx, winfs::DeleteOneFile(path)));
}

// The magic number is 0 for exists and 1 for isDirectory.
JSValue Exists(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv, int folderOnly) {
  Args args(ctx, folderOnly ? "kv.fs.isDirectory" : "kv.fs.exists", argc, argv);
  std::string path;
  if (!OnePath(args, path)) return JS_EXCEPTION;
  DWORD attributes = 0;
  const DWORD error = winfs::Attributes(path, attributes);
  // A missing file or path is an answer, not a failure: both functions return false with
  // kv.lastError() cleared. Another error, such as a denied access, also returns false but sets
  // it.
  Outcome(ctx, IsAbsence(error) ? ERROR_SUCCESS : error);
  if (error != ERROR_SUCCESS) return JS_FALSE;
  // exists accepts any entry that has attributes; isDirectory also needs FILE_ATTRIBUTE_DIRECTORY.
  return JS_NewBool(ctx, !folderOnly || (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

JSValue FileSize(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, "kv.fs.fileSize", argc, argv);
  std::string path;
  if (!OnePath(args, path)) return JS_EXCEPTION;
  std::int64_t size = 0;
  return JS_NewInt64(ctx, Outcome(ctx, winfs::SizeOf(path, size)) ? size : -1);
}

JSValue GetCurrentDirectory(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  if (!Args(ctx, "kv.fs.getCurrentDirectory", argc, argv).Count(0)) return JS_EXCEPTION;
  std::string path;
  // The path is returned even when the lookup failed; kv.lastError() says which.
  Outcome(ctx, winfs::CurrentFolder(path));
  return NewString(ctx, path);
}

JSValue SetCurrentDirectory(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  Args args(ctx, "kv.fs.setCurrentDirectory", argc, argv);
  std::string path;
  if (!OnePath(args, path)) return JS_EXCEPTION;
  return JS_NewBool(ctx, Outcome(ctx, winfs::ChangeFolder(path)));
}

// findFirst takes a snapshot of the matching names and findNext hands them out one by one;
// the snapshot lives in an object both functions hold, one per context.
constexpr const char* kNames = "names";
constexpr const char* kNext = "next";

// Returns names[next] and advances next, or "" without advancing once next reaches the length.
// With ["a","b"] the calls give "a", "b", "", "".
JSValue NextName(JSContext* ctx, JSValueConst walk) {
  JSValue names = JS_GetPropertyStr(ctx, walk, kNames);
  JSValue nextValue = JS_GetPropertyStr(ctx, walk, kNext);
  std::int64_t next = 0, length = 0;
  JS_ToInt64(ctx, &next, nextValue);
  JSValue lengthValue = JS_GetPropertyStr(ctx, names, "length");
  JS_ToInt64(ctx, &length, lengthValue);
  JS_FreeValue(ctx, lengthValue);
  JS_FreeValue(ctx, nextValue);
  JSValue name = JS_UNDEFINED;
  if (next < length) {
    name = JS_GetPropertyUint32(ctx, names, static_cast<std::uint32_t>(next));
    JS_SetPropertyStr(ctx, walk, kNext, JS_NewInt64(ctx, next + 1));
  }
  JS_FreeValue(ctx, names);
  return JS_IsUndefined(name) ? NewString(ctx, "") : name;
}

JSValue FindFirst(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv, int, JSValue* data) {
  Args args(ctx, "kv.fs.findFirst", argc, argv);
  std::string pattern;
  if (!args.Count(1) || !args.String(0, "pattern", pattern)) return JS_EXCEPTION;
  std::vector<std::string> found;
  // Failing to list sets kv.lastError(), and the snapshot is built from whatever found holds.
  Outcome(ctx, winfs::ListMatches(pattern, found));
  JSValue names = JS_NewArray(ctx);
  std::uint32_t index = 0;
  for (const std::string& name : found) JS_SetPropertyUint32(ctx, names, index++, NewString(ctx, name));
  // Replacing both properties restarts any walk in progress, so a new findFirst always begins a
  // fresh snapshot.
  JS_SetPropertyStr(ctx, data[0], kNames, names);
  JS_SetPropertyStr(ctx, data[0], kNext, JS_NewInt32(ctx, 0));
  return NextName(ctx, data[0]);
}

JSValue FindNext(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv, int, JSValue* data) {
  if (!Args(ctx, "kv.fs.findNext", argc, argv).Count(0)) return JS_EXCEPTION;
  // Handing out the next name cannot fail, so the error left by findFirst is cleared.
  ClearLastError(ctx);
  return NextName(ctx, data[0]);
}

// JS_CFUNC_generic_magic passes magic as the function's last int argument, which lets one C
// function serve two script names.
void SetMagic(JSContext* ctx, JSValueConst fs, const char* name, JSCFunctionMagic* function, int length, int magic) {
  JS_SetPropertyStr(ctx, fs, name, JS_NewCFunctionMagic(ctx, function, name, length, JS_CFUNC_generic_magic, magic));
}

}  // namespace

void InstallFs(JSContext* ctx, JSValueConst kv) {
  JSValue fs = NewNamespace(ctx, kv, "fs");
  SetMagic(ctx, fs, "appendFile", WriteFile, 2, 1);
  SetMagic(ctx, fs, "copyDirectory", CopyFile, 2, 1);
  SetMagic(ctx, fs, "copyFile", CopyFile, 2, 0);
  SetFunction(ctx, fs, "createDirectory", CreateDirectory, 1);
  SetFunction(ctx, fs, "deleteDirectory", DeleteDirectory, 1);
  SetFunction(ctx, fs, "deleteFile", DeleteFile, 1);
  SetMagic(ctx, fs, "exists", Exists, 1, 0);
  SetFunction(ctx, fs, "fileSize", FileSize, 1);
  SetFunction(ctx, fs, "getCurrentDirectory", GetCurrentDirectory, 0);
  SetMagic(ctx, fs, "isDirectory", Exists, 1, 1);
  SetFunction(ctx, fs, "readFile", ReadFile, 1);
  SetFunction(ctx, fs, "rename", Rename, 2);
  SetFunction(ctx, fs, "setCurrentDirectory", SetCurrentDirectory, 1);
  SetMagic(ctx, fs, "writeFile", WriteFile, 2, 0);

  // One walk object per install is bound as data to both functions; each holds its own reference,
  // so the local one is released after both are made.
  JSValue walk = JS_NewObject(ctx);
  JS_SetPropertyStr(ctx, walk, kNames, JS_NewArray(ctx));
  JS_SetPropertyStr(ctx, walk, kNext, JS_NewInt32(ctx, 0));
  JS_SetPropertyStr(ctx, fs, "findFirst", JS_NewCFunctionData(ctx, FindFirst, 1, 0, 1, &walk));
  JS_SetPropertyStr(ctx, fs, "findNext", JS_NewCFunctionData(ctx, FindNext, 0, 0, 1, &walk));
  JS_FreeValue(ctx, walk);

  InstallFsPath(ctx, fs);
  InstallFsFile(ctx, fs);
  JS_FreeValue(ctx, fs);
}

}  // namespace kvrt
