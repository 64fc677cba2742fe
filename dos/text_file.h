// Text files. Reading: a line ends at CR; an LF right after the CR belongs to the line end; a
// lone LF is an ordinary character; byte 26 or the physical end ends the file; a line is read
// into 255 characters and the rest of a longer line is skipped. Writing: lines end in CR LF;
// no end-of-file byte; the file replaces the one of its name whole, when it is closed.
#ifndef DOS_TEXT_FILE_H_
#define DOS_TEXT_FILE_H_

#include <string>
#include <string_view>

#include "dos/file.h"
#include "dos/file_replacement.h"

namespace dos {

class TextReader {
 public:
  [[nodiscard]] int Open(std::string_view dos_name);  // no regular file: 5 (File::Open)
  // Reads the next line (at most 255 characters, without its line end).
  [[nodiscard]] int ReadLine(std::string* line);
  // True when no line is left: the end test that comes after each line, so an empty file still
  // yields one empty line.
  bool AtEnd();
  [[nodiscard]] int Close();
  const std::string& name() const { return file_.name(); }

 private:
  [[nodiscard]] int Fill();
  File file_;
  std::string buffer_;
  size_t next_ = 0;
  bool end_of_text_ = false;  // byte 26 seen or physical end reached
};

class TextWriter {
 public:
  // Starts the file that replaces `dos_name` (FileReplacement::Create): until Close, whatever
  // stands under the name stays as it was.
  [[nodiscard]] int Create(std::string_view dos_name);
  [[nodiscard]] int Write(std::string_view text);
  [[nodiscard]] int WriteLine(std::string_view text = {});  // text, CR, LF
  // Writes what is buffered and puts the file in place of the old one.
  [[nodiscard]] int Close();
  const std::string& name() const { return file_.file().name(); }

 private:
  [[nodiscard]] int Flush();
  FileReplacement file_;
  std::string buffer_;
};

}  // namespace dos

#endif  // DOS_TEXT_FILE_H_
