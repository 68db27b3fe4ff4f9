/*
 * Implements FileStream over a C FILE opened in binary mode by the caller. ParseOpenMode and
 * StdioMode turn a script's mode letters into a stdio mode, and Attach takes ownership of the
 * opened stream. Every read and write passes through PrepareFor, which refuses the wrong direction
 * and makes the positioning call C needs when an update stream switches between reading and
 * writing. Each call leaves its outcome in fault_ and systemError_ through Fail, FailFromSystem or
 * Succeed. Reads clear the stream's end flag, so data appended later can still be read.
 */
#include "runtime/core/FileStream.h"

#include <cerrno>

namespace kvrt {
namespace {

int Seek64(std::FILE* f, std::int64_t offset, int origin) {
#ifdef _WIN32
  return _fseeki64(f, offset, origin);
#else
  return fseeko(f, static_cast<off_t>(offset), origin);
#endif
}

std::int64_t Tell64(std::FILE* f) {
#ifdef _WIN32
  return _ftelli64(f);
#else
  return static_cast<std::int64_t>(ftello(f));
#endif
}

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that starts none.
int SequenceLength(int lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

// The second character must be '+': "r+" gives ReadUpdate, while "rw" and "+r" give nothing.
std::optional<OpenMode> ParseOpenMode(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  const bool update = text.size() == 2;
  if (update && text[1] != '+') return std::nullopt;
  switch (text[0]) {
    case 'R': case 'r': return update ? OpenMode::ReadUpdate : OpenMode::Read;
    case 'W': case 'w': return update ? OpenMode::WriteUpdate : OpenMode::Write;
    case 'A': case 'a': return update ? OpenMode::AppendUpdate : OpenMode::Append;
    default: return std::nullopt;
  }
}

const char* StdioMode(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read: return "rb";
    case OpenMode::Write: return "wb";
    case OpenMode::Append: return "ab";
    case OpenMode::ReadUpdate: return "r+b";
    case OpenMode::WriteUpdate: return "w+b";
    case OpenMode::AppendUpdate: return "a+b";
  }
  return "rb";
}

// Only exactly 0, 1 or 2 are accepted; 1.5 or NaN gives nothing.
std::optional<LineEnding> LineEndingFromNumber(double value) {
  if (value == 0) return LineEnding::CrLf;
  if (value == 1) return LineEnding::Lf;
  if (value == 2) return LineEnding::Cr;
  return std::nullopt;
}

std::string_view LineEndingText(LineEnding ending) {
  switch (ending) {
    case LineEnding::CrLf: return "\r\n";
    case LineEnding::Lf: return "\n";
    case LineEnding::Cr: return "\r";
  }
  return "\r\n";
}

// The new stream has no direction yet, so the next read or write needs no positioning call.
void FileStream::Attach(std::FILE* stream, OpenMode mode) {
  stream_.reset(stream);
  mode_ = mode;
  direction_ = Direction::None;
  Succeed();
}

bool FileStream::Close() {
  if (!stream_) return Fail(StreamFault::NotOpen);
  // fclose releases the stream even when its last flush fails.
  if (std::fclose(stream_.release()) != 0) return FailFromSystem();
  Succeed();
  return true;
}

bool FileStream::CanRead() const { return mode_ != OpenMode::Write && mode_ != OpenMode::Append; }
bool FileStream::CanWrite() const { return mode_ != OpenMode::Read; }

bool FileStream::Fail(StreamFault fault) {
  fault_ = fault;
  systemError_ = 0;
  return false;
}

bool FileStream::FailFromSystem() {
  // errno is copied first, before clearerr or any other call can change it. Clearing the stream's
  // error flag keeps a later call from seeing this failure again.
  const int error = errno;
  fault_ = StreamFault::System;
  systemError_ = error;
  if (stream_) std::clearerr(stream_.get());
  return false;
}

bool FileStream::PrepareFor(Direction direction) {
  if (!stream_) return Fail(StreamFault::NotOpen);
  if (direction == Direction::Reading && !CanRead()) return Fail(StreamFault::NotReadable);
  if (direction == Direction::Writing && !CanWrite()) return Fail(StreamFault::NotWritable);
  // A seek by 0 from the current position is the positioning call. It is made only on a change of
  // direction, for example a read after a write on a "W+" stream.
  if (direction_ != Direction::None && direction_ != direction &&
      Seek64(stream_.get(), 0, SEEK_CUR) != 0) {
    return FailFromSystem();
  }
  direction_ = direction;
  return true;
}

bool FileStream::AtEnd() {
  if (!stream_) {
    Fail(StreamFault::NotOpen);
    return true;
  }
  // Nothing can be peeked on a write-only stream, so the position is compared with the size found
  // by seeking to the end and back.
  if (!CanRead()) {
    // A write-only stream is at its end when no byte lies beyond the position.
    const std::int64_t position = Tell();
    if (position < 0) return true;
    if (Seek64(stream_.get(), 0, SEEK_END) != 0) {
      FailFromSystem();
      return true;
    }
    const std::int64_t size = Tell64(stream_.get());
    Seek64(stream_.get(), position, SEEK_SET);
    // The seeks above count as the positioning call, so the direction starts over.
    direction_ = Direction::None;
    Succeed();
    return position >= size;
  }
  if (!PrepareFor(Direction::Reading)) return true;
  // One byte is peeked and then pushed back with ungetc, leaving the position unchanged.
  const int c = std::getc(stream_.get());
  if (c == EOF) {
    if (std::ferror(stream_.get())) {
      FailFromSystem();
      return true;
    }
    // The end flag is not kept, so a file that grows can be read on.
    std::clearerr(stream_.get());
    Succeed();
    return true;
  }
  std::ungetc(c, stream_.get());
  Succeed();
  return false;
}

std::optional<std::string> FileStream::Read(std::size_t count) {
  if (!PrepareFor(Direction::Reading)) return std::nullopt;
  std::FILE* f = stream_.get();
  std::string text;
  // count limits lead bytes, that is characters. On the bytes C3 A9 20 41, Read(2) returns "é " as
  // three bytes.
  for (std::size_t read = 0; read < count; ++read) {
    const int lead = std::getc(f);
    if (lead == EOF) break;
    text += static_cast<char>(lead);
    // A byte that starts no sequence has length 0, so the inner loop does not run and the byte
    // counts as one character.
    const int length = SequenceLength(lead);
    for (int k = 1; k < length; ++k) {
      const int next = std::getc(f);
      if (next == EOF) break;
      // A byte that is not a continuation is pushed back so it starts the next character; the
      // cut-short sequence counts as one character.
      if ((next & 0xC0) != 0x80) {
        std::ungetc(next, f);
        break;
      }
      text += static_cast<char>(next);
    }
  }
  // A short read at the end of the file is not a failure; only the error flag is.
  if (std::ferror(f)) {
    FailFromSystem();
    return std::nullopt;
  }
  std::clearerr(f);
  Succeed();
  return text;
}

std::optional<std::string> FileStream::ReadLine() {
  if (!PrepareFor(Direction::Reading)) return std::nullopt;
  std::FILE* f = stream_.get();
  std::string line;
  for (;;) {
    const int c = std::getc(f);
    if (c == EOF || c == '\n') break;
    // A CR followed by LF is one ending, and any other byte after the CR is pushed back. "a\r\nb"
    // reads as "a", then "b".
    if (c == '\r') {
      const int next = std::getc(f);
      if (next != '\n' && next != EOF) std::ungetc(next, f);
      break;
    }
    line += static_cast<char>(c);
  }
  if (std::ferror(f)) {
    FailFromSystem();
    return std::nullopt;
  }
  std::clearerr(f);
  Succeed();
  return line;
}

std::int64_t FileStream::ReadBytes(std::uint8_t* buffer, std::size_t count) {
  if (!PrepareFor(Direction::Reading)) return -1;
  const std::size_t read = std::fread(buffer, 1, count, stream_.get());
  // Fewer bytes than asked, including 0 at the end of the file, is a success when no error is
  // flagged.
  if (read < count && std::ferror(stream_.get())) {
    FailFromSystem();
    return -1;
  }
  std::clearerr(stream_.get());
  Succeed();
  return static_cast<std::int64_t>(read);
}

std::int64_t FileStream::Write(std::string_view bytes) {
  if (!PrepareFor(Direction::Writing)) return -1;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_.get()) != bytes.size()) {
    FailFromSystem();
    return -1;
  }
  Succeed();
  return static_cast<std::int64_t>(bytes.size());
}

// Text and ending go to the stream in one Write, so the result is all of the line's bytes or -1.
std::int64_t FileStream::WriteLine(std::string_view text, LineEnding ending) {
  std::string line(text);
  line += LineEndingText(ending);
  return Write(line);
}

bool FileStream::Seek(std::int64_t offset, int origin) {
  if (!stream_) return Fail(StreamFault::NotOpen);
  if (Seek64(stream_.get(), offset, origin) != 0) return FailFromSystem();
  // A seek is itself a positioning call, so the next read or write needs no other.
  direction_ = Direction::None;
  Succeed();
  return true;
}

std::int64_t FileStream::Tell() {
  if (!stream_) {
    Fail(StreamFault::NotOpen);
    return -1;
  }
  const std::int64_t position = Tell64(stream_.get());
  if (position < 0) {
    FailFromSystem();
    return -1;
  }
  Succeed();
  return position;
}

}  // namespace kvrt
