/*
 * Reads and writes DOS text through memory buffers, so that going line by line does not cost a
 * system call each time. Reading ends at byte 26 or at the physical end, whichever comes first,
 * and stays ended until Open or Close. Written text gathers until 64 KiB are held, and Close
 * writes the rest.
 */
#include "dos/text_file.h"

#include "console/fatal.h"
#include "dos/dos_error.h"

namespace dos {
namespace {

inline constexpr size_t kLineCapacity = 255;
inline constexpr size_t kReadChunkBytes = 16 * 1024;
// A listing of a big board is some megabytes: few, large writes.
inline constexpr size_t kWriteChunkBytes = 64 * 1024;
inline constexpr char kEndOfText = 26;
inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;

}  // namespace

int TextReader::Open(std::string_view dos_name) {
  buffer_.clear();
  next_ = 0;
  end_of_text_ = false;
  return file_.Open(dos_name, OpenMode::kRead);
}

// Replaces the consumed buffer with the next chunk of the file; at the physical end the text
// has ended.
int TextReader::Fill() {
  buffer_.resize(kReadChunkBytes);
  size_t done = 0;
  int error = file_.Read(buffer_.data(), buffer_.size(), &done);
  buffer_.resize(done);
  next_ = 0;
  if (error != 0) return error;
  if (done == 0) end_of_text_ = true;
  return 0;
}

// A line ends at a carriage return; a line feed counts as part of the ending only right after one,
// and elsewhere is kept as text. Characters past 255 are consumed but dropped. At the end of the
// text this gives 0 and an empty line, so only AtEnd tells that from a blank line.
int TextReader::ReadLine(std::string* line) {
  line->clear();
  if (!file_.is_open()) return console::kErrorFileNotOpen;
  while (!end_of_text_) {
    if (next_ == buffer_.size()) {
      if (int error = Fill(); error != 0) return error;
      continue;
    }
    char c = buffer_[next_];
    if (c == kEndOfText) {
      end_of_text_ = true;
      break;
    }
    ++next_;
    if (c == kCarriageReturn) {
      // The pair may be split between two chunks; without this refill the line feed would begin
      // the next line.
      if (next_ == buffer_.size()) {
        if (int error = Fill(); error != 0) return error;
      }
      if (next_ < buffer_.size() && buffer_[next_] == kLineFeed) ++next_;
      break;
    }
    if (line->size() < kLineCapacity) line->push_back(c);
  }
  return 0;
}

bool TextReader::AtEnd() {
  if (end_of_text_) return true;
  if (next_ == buffer_.size()) OrFail(Fill(), "read", name());
  if (next_ < buffer_.size() && buffer_[next_] == kEndOfText) end_of_text_ = true;
  return end_of_text_;
}

int TextReader::Close() {
  buffer_.clear();
  next_ = 0;
  end_of_text_ = false;
  return file_.Close();
}

int TextWriter::Create(std::string_view dos_name) {
  buffer_.clear();
  // Between writes fewer than 65536 bytes are held, so adding up to 255 more never reallocates.
  buffer_.reserve(kWriteChunkBytes + kLineCapacity);
  return file_.Create(dos_name);
}

int TextWriter::Flush() {
  size_t done = 0;
  int error = file_.file().Write(buffer_.data(), buffer_.size(), &done);
  buffer_.clear();
  return error;
}

int TextWriter::Write(std::string_view text) {
  if (!file_.file().is_open()) return console::kErrorFileNotOpen;
  buffer_ += text;
  if (buffer_.size() >= kWriteChunkBytes) return Flush();
  return 0;
}

int TextWriter::WriteLine(std::string_view text) {
  if (int error = Write(text); error != 0) return error;
  const char line_end[] = {kCarriageReturn, kLineFeed};
  return Write(std::string_view(line_end, sizeof line_end));
}

// Commit is reached only when the remaining bytes were written; otherwise the write's error is
// returned.
int TextWriter::Close() {
  if (!file_.file().is_open()) return console::kErrorFileNotOpen;
  if (int error = buffer_.empty() ? 0 : Flush(); error != 0) {
    static_cast<void>(file_.file().Close());
    return error;
  }
  return file_.Commit();
}

}  // namespace dos
