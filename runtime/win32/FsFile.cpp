/*
 * Binds the script class kv.fs.File to a FileStream held in a native ScriptFile. Each method gets
 * its ScriptFile through Self, checks its arguments through Args, calls the stream, and then lets
 * Report turn the stream's fault into the context's last error. Every stream call is preceded by
 * BeforeStreamCall, so that Report sees only the codes that call left. Open differs: it opens
 * through winfs::OpenStream, reports that Win32 code itself and hands the C stream to
 * FileStream::Attach. A file that fails to open, read or write gives false, an empty string or a
 * count, and the reason goes into the last error; JS_EXCEPTION comes back only when Self or an
 * argument check fails, or when eol is set to a bad value.
 */
#include "runtime/win32/FsFile.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "runtime/core/Binding.h"
#include "runtime/core/FileStream.h"
#include "runtime/win32/FsOperations.h"
#include "runtime/win32/SystemError.h"

namespace kvrt {
namespace {

// The native state of one script object: its stream, and the line ending writeLine appends, CR LF
// until the script sets eol. InstallFsFile gives DeleteNative<ScriptFile> as the class's deleter.
struct ScriptFile {
  FileStream stream;
  LineEnding eol = LineEnding::CrLf;
};

// The same text names the class when InstallFsFile installs it and when Self looks up its id.
constexpr const char* kClassName = "kv.fs.File";

// Null when self is not a kv.fs.File; each caller then returns JS_EXCEPTION.
ScriptFile* Self(JSContext* ctx, JSValueConst self, const char* method) {
  return NativeOf<ScriptFile>(ctx, self, ClassId(ctx, kClassName), method);
}

// The C runtime keeps the system's code of a failed call in _doserrno; errno alone is all
// there is for failures it finds itself.
void BeforeStreamCall() {
  // Both are zeroed so that a nonzero _doserrno after the call can only come from that call; a
  // value left from an earlier failure would otherwise be reported as the new one.
  _doserrno = 0;
  errno = 0;
}

// Maps the stream's fault to a Win32 code where one fits, so scripts get the same kind of last
// error as from the other kv.fs calls. A closed file reads as an invalid handle, and a read on a
// write-only file (or the reverse) reads as access denied.
void Report(JSContext* ctx, const FileStream& stream) {
  switch (stream.fault()) {
    case StreamFault::None:
      ClearLastError(ctx);
      return;
    case StreamFault::NotOpen:
      SetLastSystemError(ctx, ERROR_INVALID_HANDLE);
      return;
    case StreamFault::NotReadable:
    case StreamFault::NotWritable:
      SetLastSystemError(ctx, ERROR_ACCESS_DENIED);
      return;
    case StreamFault::System:
      if (_doserrno != 0) {
        SetLastSystemError(ctx, static_cast<DWORD>(_doserrno));
      } else {
        // Only errno is known here, so the text is built from it, for example "No such file or
        // directory (errno 2)".
        SetLastError(ctx, std::string(std::strerror(stream.systemError())) + " (errno " +
                              std::to_string(stream.systemError()) + ")");
      }
      return;
  }
}

JSValue Construct(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
  // The object starts with no file; open attaches one.
  if (!Args(ctx, "kv.fs.File", argc, argv).Count(0)) return JS_EXCEPTION;
  return NewInstance(ctx, ClassId(ctx, kClassName), new ScriptFile);
}

JSValue Open(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  ScriptFile* file = Self(ctx, self, "kv.fs.File.open");
  if (!file) return JS_EXCEPTION;
  Args args(ctx, "kv.fs.File.open", argc, argv);
  // With no mode given, the file is opened with "R".
  std::string path, modeText = "R";
  if (!args.Count(1, 2) || !args.String(0, "path", path) || !args.OptionalString(1, "mode", modeText)) {
    return JS_EXCEPTION;
  }
  // Any mode text other than the six listed gives an empty result and throws.
  const auto mode = ParseOpenMode(modeText);
  if (!mode) {
    args.Fail(1, "mode", "must be one of \"R\", \"W\", \"A\", \"R+\", \"W+\", \"A+\"");
    return JS_EXCEPTION;
  }
  // A file already open is closed first, so that its data is written before it is let go.
  if (file->stream.IsOpen()) file->stream.Close();
  std::FILE* stream = nullptr;
  const DWORD error = winfs::OpenStream(path, *mode, stream);
  // The old file is already closed at this point, so after a failed open the object holds no file
  // and open returns false.
  if (error != ERROR_SUCCESS) {
    SetLastSystemError(ctx, error);
    return JS_FALSE;
  }
  file->stream.Attach(stream, *mode);
  ClearLastError(ctx);
  return JS_TRUE;
}

JSValue Close(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  ScriptFile* file = Self(ctx, self, "kv.fs.File.close");
  if (!file || !Args(ctx, "kv.fs.File.close", argc, argv).Count(0)) return JS_EXCEPTION;
  BeforeStreamCall();
  const bool closed = file->stream.Close();
  Report(ctx, file->stream);
  return JS_NewBool(ctx, closed);
}

JSValue IsOpen(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  ScriptFile* file = Self(ctx, self, "kv.fs.File.isOpen");
  if (!file || !Args(ctx, "kv.fs.File.isOpen", argc, argv).Count(0)) return JS_EXCEPTION;
  return JS_NewBool(ctx, file->stream.IsOpen());
}

JSValue Eof(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  ScriptFile* file = Self(ctx, self, "kv.fs.File.eof");
  if (!file || !Args(ctx, "kv.fs.File.eof", argc, argv).Count(0)) return JS_EXCEPTION;
  BeforeStreamCall();
  const bool atEnd = file->stream.AtEnd();
  Report(ctx, file->stream);
  return JS_NewBool(ctx, atEnd);
}

JSValue Read(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  ScriptFile* file = Self(ctx, self, "kv.fs.File.read");
  if (!file) return JS_EXCEPTION;
  Args args(ctx, "kv.fs.File.read", argc, argv);
  std::int64_t count = 0;
  if (!args.Count(1) || !args.Integer(0, "count", count)) return JS_EXCEPTION;
  // Checked before the cast to size_t, where -1 would turn into a huge count; 0 is allowed.
  if (count < 0) {
    args.Fail(0, "count", "must be 0 or more");
    return JS_EXCEPTION;
  }
  BeforeStreamCall();
  const auto text = file->stream.Read(static_cast<std::size_t>(count));
  Report(ctx, file->stream);
  // An empty result becomes "", and the last error set by Report just above is what tells a
  // failure from an empty read.
  return NewString(ctx, text.value_or(""));
}

JSValue ReadLine(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  ScriptFile* file = Self(ctx, self, "kv.fs.File.readLine");
  if (!file || !Args(ctx, "kv.fs.File.readLine", argc, argv).Count(0)) return JS_EXCEPTION;
  BeforeStreamCall();
  const auto line = file->stream.ReadLine();
  Report(ctx, file->stream);
  return NewString(ctx, line.value_or(""));
}

// The bytes of argument 0 and a count that fits in them, for readBin and writeBin.
bool BinaryArgs(Args& args, std::uint8_t*& data, std::size_t& count) {
  // Keeps count within the bytes the data really has, so neither ReadBytes nor Write can run past
  // them. For example, with 16 bytes of data and a count of 20, the call fails with "must be from
  // 0 to the data's 16 bytes".
  std::size_t size = 0;
  std::int64_t wanted = 0;
  if (!args.Count(2) || !args.Bytes(0, "data", data, size) || !args.Integer(1, "count", wanted)) return false;
  if (wanted < 0 || static_cast<std::uint64_t>(wanted) > size) {
    const std::string what = "must be from 0 to the data's " + std::to_string(size) + " bytes";
    return args.Fail(1, "count", what.c_str());
  }
  count = static_cast<std::size_t>(wanted);
  return true;
}

JSValue ReadBin(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  ScriptFile* file = Self(ctx, self, "kv.fs.File.readBin");
  if (!file) return JS_EXCEPTION;
  Args args(ctx, "kv.fs.File.readBin", argc, argv);
  std::uint8_t* data = nullptr;
  std::size_t count = 0;
  if (!BinaryArgs(args, data, count)) return JS_EXCEPTION;
  BeforeStreamCall();
  // Fills data in place and returns how many bytes came in.
  const std::int64_t read = file->stream.ReadBytes(data, count);
  Report(ctx, file->stream);
  return JS_NewInt64(ctx, read);
}

JSValue WriteBin(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  ScriptFile* file = Self(ctx, self, "kv.fs.File.writeBin");
  if (!file) return JS_EXCEPTION;
  Args args(ctx, "kv.fs.File.writeBin", argc, argv);
  std::uint8_t* data = nullptr;
  std::size_t count = 0;
  if (!BinaryArgs(args, data, count)) return JS_EXCEPTION;
  BeforeStreamCall();
  const std::int64_t written =
      file->stream.Write(std::string_view(reinterpret_cast<const char*>(data), count));
  Report(ctx, file->stream);
  return JS_NewInt64(ctx, written);
}

// Serves both write and writeLine: the magic value `line` is 1 for writeLine, which appends this
// object's eol ending after the data.
JSValue Write(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv, int line) {
  const char* name = line ? "kv.fs.File.writeLine" : "kv.fs.File.write";
  ScriptFile* file = Self(ctx, self, name);
  if (!file) return JS_EXCEPTION;
  Args args(ctx, name, argc, argv);
  std::string data;
  if (!args.Count(1) || !args.String(0, "data", data)) return JS_EXCEPTION;
  BeforeStreamCall();
  const std::int64_t written = line ? file->stream.WriteLine(data, file->eol) : file->stream.Write(data);
  Report(ctx, file->stream);
  return JS_NewInt64(ctx, written);
}

JSValue Seek(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  ScriptFile* file = Self(ctx, self, "kv.fs.File.seek");
  if (!file) return JS_EXCEPTION;
  Args args(ctx, "kv.fs.File.seek", argc, argv);
  // With no origin given, SEEK_CUR applies, so seek(n) moves relative to the current position. The
  // allowed range 0 to 2 is the C values of SEEK_SET, SEEK_CUR and SEEK_END.
  std::int64_t offset = 0, origin = SEEK_CUR;
  if (!args.Count(1, 2) || !args.Integer(0, "offset", offset) || !args.OptionalInteger(1, "origin", origin)) {
    return JS_EXCEPTION;
  }
  if (origin < 0 || origin > 2) {
    args.Fail(1, "origin", "must be 0 (start), 1 (current position) or 2 (end)");
    return JS_EXCEPTION;
  }
  BeforeStreamCall();
  const bool moved = file->stream.Seek(offset, static_cast<int>(origin));
  Report(ctx, file->stream);
  return JS_NewBool(ctx, moved);
}

JSValue Tell(JSContext* ctx, JSValueConst self, int argc, JSValueConst* argv) {
  ScriptFile* file = Self(ctx, self, "kv.fs.File.tell");
  if (!file || !Args(ctx, "kv.fs.File.tell", argc, argv).Count(0)) return JS_EXCEPTION;
  BeforeStreamCall();
  const std::int64_t position = file->stream.Tell();
  Report(ctx, file->stream);
  return JS_NewInt64(ctx, position);
}

JSValue GetEol(JSContext* ctx, JSValueConst self) {
  ScriptFile* file = Self(ctx, self, "kv.fs.File.eol");
  if (!file) return JS_EXCEPTION;
  // The ending is given as its number, the same 0, 1 or 2 the setter takes.
  return JS_NewInt32(ctx, static_cast<int>(file->eol));
}

JSValue SetEol(JSContext* ctx, JSValueConst self, JSValueConst value) {
  ScriptFile* file = Self(ctx, self, "kv.fs.File.eol");
  if (!file) return JS_EXCEPTION;
  // A value that is not a number keeps -1, which lies outside the 0, 1 and 2 the error message
  // allows.
  double number = -1;
  if (JS_IsNumber(value)) JS_ToFloat64(ctx, &number, value);
  const auto ending = LineEndingFromNumber(number);
  if (!ending) return JS_ThrowTypeError(ctx, "kv.fs.File.eol: must be 0 (CR LF), 1 (LF) or 2 (CR)");
  file->eol = *ending;
  return JS_UNDEFINED;
}

// The second field is each function's script-visible length. write and writeLine share Write and
// are told apart by the magic value 0 or 1.
const JSCFunctionListEntry kMembers[] = {
    JS_CFUNC_DEF("close", 0, Close),
    JS_CFUNC_DEF("eof", 0, Eof),
    JS_CFUNC_DEF("isOpen", 0, IsOpen),
    JS_CFUNC_DEF("open", 2, Open),
    JS_CFUNC_DEF("read", 1, Read),
    JS_CFUNC_DEF("readBin", 2, ReadBin),
    JS_CFUNC_DEF("readLine", 0, ReadLine),
    JS_CFUNC_DEF("seek", 2, Seek),
    JS_CFUNC_DEF("tell", 0, Tell),
    JS_CFUNC_MAGIC_DEF("write", 1, Write, 0),
    JS_CFUNC_DEF("writeBin", 2, WriteBin),
    JS_CFUNC_MAGIC_DEF("writeLine", 1, Write, 1),
    JS_CGETSET_DEF("eol", GetEol, SetEol),
};

}  // namespace

void InstallFsFile(JSContext* ctx, JSValueConst fs) {
  // The constructor takes 0 arguments, and DeleteNative<ScriptFile> frees the native state once
  // the engine lets the object go.
  const ClassDescription description{"File",   kClassName, Construct, 0,
                                     kMembers, static_cast<int>(std::size(kMembers)), DeleteNative<ScriptFile>};
  InstallClass(ctx, fs, description);
}

}  // namespace kvrt
