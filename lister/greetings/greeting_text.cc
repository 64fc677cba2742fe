#include "lister/greetings/greeting_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/fatal.h"
#include "console/screens.h"
#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/text_file.h"
#include "talviren_version.h"

namespace lister {
namespace {

constexpr size_t kRecordChars = 255;
constexpr size_t kRecordSizeBytes = 256;
// Of a piece that crosses into the next record, no more than this many characters are carried.
constexpr size_t kCarryLimit = 100;
constexpr char kCarriageReturn = '\r';

// The two control lines every greeting starts with, and the tag that ends it.
constexpr std::string_view kKludgeText =
    "\x01"
    "PID: ZAPEK 2.01\r"
    "\x01"
    "MSGID: KALVO_INC! 12345\r";
std::string TagText() {
  return std::string("--- TALVIREN Version ") + kTalvirenVersion +
         "\r* Courtesy of your Sysop and KALVO INC!\r";
}

constexpr int kPathColor = 12;

// A message's block count is a 16-bit field, and a message base holds no more text records.
constexpr uint32_t kMostBlocks = 65535;

// The work file being filled, the record being built in it and the records written so far.
struct GreetingWriter {
  dos::File file;
  std::string block;
  uint32_t blocks_written = 0;
};

void WriteBlock(GreetingWriter& writer) {
  std::array<uint8_t, kRecordSizeBytes> record{};
  record[0] = static_cast<uint8_t>(writer.block.size());
  std::copy(writer.block.begin(), writer.block.end(), record.begin() + 1);
  size_t stored = 0;
  dos::OrFail(writer.file.Write(record.data(), record.size(), &stored), "write", kGreetingWorkFile);
  ++writer.blocks_written;
}

// A piece that does not fit completes the block, which is written at once; what is left of the
// piece starts the next block, cut to the carry limit. A block that becomes exactly full waits
// for the next piece or the end.
void AddPiece(GreetingWriter& writer, std::string_view piece) {
  if (writer.block.size() + piece.size() <= kRecordChars) {
    writer.block.append(piece);
    return;
  }
  size_t room = kRecordChars - writer.block.size();
  writer.block.append(piece.substr(0, room));
  WriteBlock(writer);
  writer.block.assign(piece.substr(room, kCarryLimit));
}

void ReportGreetingFile(const std::string& path, std::string_view problem) {
  console::SetForeground(console::kErrorColor);
  console::LineEnd();
  console::Beep();
  console::Beep();
  console::Write("!! Error !! Greeting File: ");
  console::SetForeground(kPathColor);
  console::Write("[");
  console::Write(path);
  console::Write("]");
  console::SetForeground(console::kErrorColor);
  console::Write(problem);
  console::LineEnd();
  console::WriteLine("!! Birthday Messages will NOT be sent!");
  console::LineEnd();
}

}  // namespace

GreetingText PrepareGreetingText(const std::string& greeting_file) {
  GreetingText made;
  dos::TextReader reader;
  if (reader.Open(greeting_file) != 0) {
    ReportGreetingFile(greeting_file, " not Found!");
    made.problem = Problem{"the greeting file cannot be opened", greeting_file};
    return made;
  }

  GreetingWriter writer;
  dos::OrFail(writer.file.CreateNew(kGreetingWorkFile), "create", kGreetingWorkFile);
  made.work_file_made = true;
  writer.block.assign(kKludgeText);

  std::string line;
  do {
    dos::OrFail(reader.ReadLine(&line), "read", greeting_file);
    std::string piece = line;
    piece.push_back(kCarriageReturn);
    piece.resize(std::min(piece.size(), kRecordChars));
    AddPiece(writer, piece);
  } while (!reader.AtEnd() && writer.blocks_written <= kMostBlocks);
  AddPiece(writer, TagText());

  writer.block.resize(kRecordChars, ' ');
  WriteBlock(writer);
  dos::OrFail(reader.Close(), "close", greeting_file);
  dos::OrFail(writer.file.Close(), "close", kGreetingWorkFile);
  if (writer.blocks_written > kMostBlocks) {
    // No message can carry it, and its count would not fit the header.
    ReportGreetingFile(greeting_file, " is too long for a message!");
    made.problem = Problem{"the greeting file is too long for one message", greeting_file};
    return made;
  }
  made.block_count = static_cast<uint16_t>(writer.blocks_written);
  return made;
}

int ReadGreetingRecords(std::string* records) {
  dos::File work;
  if (const int error =
          work.Open(kGreetingWorkFile, dos::OpenMode::kRead, dos::Links::kDoNotFollow);
      error != 0) {
    return error;
  }
  records->assign(static_cast<size_t>(work.opened_size()), '\0');
  size_t done = 0;
  dos::OrFail(work.ReadAt(0, records->data(), records->size(), &done), "read", kGreetingWorkFile);
  if (done < records->size()) dos::OrFail(console::kErrorReadPastEnd, "read", kGreetingWorkFile);
  dos::OrFail(work.Close(), "close", kGreetingWorkFile);
  return 0;
}

}  // namespace lister
