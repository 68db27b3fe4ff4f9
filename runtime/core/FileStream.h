// The stream behind a script's kv.fs.File: text read and written as UTF-8, bytes as they are,
// always binary underneath. The stream is opened by the system side (wide paths, long paths)
// and handed over here; everything after the open is decided here and tested on any system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kvrt {

// C's fopen modes in capitals: "R" reads, "W" creates or truncates, "A" appends; "+" adds the
// other direction.
enum class OpenMode { Read, Write, Append, ReadUpdate, WriteUpdate, AppendUpdate };

// "R", "W", "A", "R+", "W+", "A+" in either case; nothing for any other text.
std::optional<OpenMode> ParseOpenMode(std::string_view text);
// The binary stdio mode for it ("rb", "w+b", ...).
const char* StdioMode(OpenMode mode);

// What writeLine ends a line with. The numbers are the values of File.eol.
enum class LineEnding { CrLf = 0, Lf = 1, Cr = 2 };
std::optional<LineEnding> LineEndingFromNumber(double value);
std::string_view LineEndingText(LineEnding ending);

// Why the last call failed. System means the C runtime reported an error; its errno is kept.
enum class StreamFault { None, NotOpen, NotReadable, NotWritable, System };

class FileStream {
 public:
  FileStream() = default;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  ~FileStream() = default;  // closes a stream still open, writing out what it buffered

  // Takes ownership of an open stream; a stream already held is closed first.
  void Attach(std::FILE* stream, OpenMode mode);
  bool IsOpen() const { return stream_ != nullptr; }

  // False when nothing was open or the final flush failed (data may be lost then).
  bool Close();

  // True when no byte is left to read at the current position.
  bool AtEnd();

  // Up to `count` characters (code points; a byte that starts no valid sequence counts as one).
  // Empty at the end of the file; nullopt on failure.
  std::optional<std::string> Read(std::size_t count);
  // The next line without its ending; a line ends at CR LF, LF or CR. Empty at the end.
  std::optional<std::string> ReadLine();
  // Bytes read into `buffer`, at most `count`; -1 on failure.
  std::int64_t ReadBytes(std::uint8_t* buffer, std::size_t count);

  // Bytes written (all of them), or -1 when not all could be written.
  std::int64_t Write(std::string_view bytes);
  std::int64_t WriteLine(std::string_view text, LineEnding ending);

  // origin is C's SEEK_SET, SEEK_CUR or SEEK_END as 0, 1, 2.
  bool Seek(std::int64_t offset, int origin);
  // The position, or -1.
  std::int64_t Tell();

  StreamFault fault() const { return fault_; }
  int systemError() const { return systemError_; }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  enum class Direction { None, Reading, Writing };

  bool CanRead() const;
  bool CanWrite() const;
  // C requires a positioning call between reading and writing on an update stream.
  bool PrepareFor(Direction direction);
  bool Fail(StreamFault fault);
  bool FailFromSystem();
  void Succeed() { fault_ = StreamFault::None; systemError_ = 0; }

  std::unique_ptr<std::FILE, Closer> stream_;
  OpenMode mode_ = OpenMode::Read;
  Direction direction_ = Direction::None;
  StreamFault fault_ = StreamFault::None;
  int systemError_ = 0;
};

}  // namespace kvrt
