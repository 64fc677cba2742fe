#include "lister/greetings/hudson_post.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/fatal.h"
#include "console/screens.h"
#include "console/text_layout.h"
#include "dos/clock.h"
#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/record_file.h"
#include "formats/hudson.h"
#include "lister/greetings/greeting_text.h"

namespace lister {
namespace {

constexpr uint8_t kPrivateLocalAttributes = formats::kAttributePrivate | formats::kAttributeLocal;
constexpr std::string_view kGreetingSubject = "Happy Birthday Greeting!";

constexpr int64_t kLargest16Bit = 65535;

constexpr int kNoticeColor = 11;
constexpr int kNameColor = 12;

constexpr char kTextFile[] = "msgtxt.bbs";
constexpr char kHeaderFile[] = "msghdr.bbs";
constexpr char kIndexFile[] = "msgidx.bbs";
constexpr char kToIndexFile[] = "msgtoidx.bbs";
constexpr char kInfoFile[] = "msginfo.bbs";

using HeaderBytes = std::array<uint8_t, formats::kHeaderBytes>;
using InfoBytes = std::array<uint8_t, formats::kInfoBytes>;

// The base's files, all open before anything is written, so that a missing one stops the run
// while the base is still untouched.
struct OpenBase {
  std::string text_name, header_name, index_name, to_index_name, info_name;
  dos::File text;
  dos::RecordFile header;
  dos::RecordFile index;
  dos::RecordFile to_index;
  dos::RecordFile info;
  dos::File work;
};

void OpenRecords(dos::RecordFile& file, const std::string& name, int record_size) {
  dos::OrFail(file.Open(name, dos::OpenMode::kReadWrite, record_size), "open", name);
}

void OpenAll(OpenBase& base, const std::string& dir) {
  base.text_name = dir + kTextFile;
  base.header_name = dir + kHeaderFile;
  base.index_name = dir + kIndexFile;
  base.to_index_name = dir + kToIndexFile;
  base.info_name = dir + kInfoFile;
  dos::OrFail(base.text.Open(base.text_name, dos::OpenMode::kReadWrite), "open", base.text_name);
  OpenRecords(base.header, base.header_name, formats::kHeaderBytes);
  OpenRecords(base.index, base.index_name, formats::kIndexBytes);
  OpenRecords(base.to_index, base.to_index_name, formats::kToIndexBytes);
  OpenRecords(base.info, base.info_name, formats::kInfoBytes);
  dos::OrFail(base.work.Open(kGreetingWorkFile, dos::OpenMode::kRead), "open", kGreetingWorkFile);
}

void CloseAll(OpenBase& base) {
  dos::OrFail(base.work.Close(), "close", kGreetingWorkFile);
  dos::OrFail(base.text.Close(), "close", base.text_name);
  dos::OrFail(base.header.Close(), "close", base.header_name);
  dos::OrFail(base.index.Close(), "close", base.index_name);
  dos::OrFail(base.to_index.Close(), "close", base.to_index_name);
  dos::OrFail(base.info.Close(), "close", base.info_name);
}

void ReadRecord(dos::RecordFile& file, int64_t record, uint8_t* bytes) {
  dos::OrFail(file.Seek(record), "seek", file.name());
  dos::OrFail(file.Read(bytes), "read", file.name());
}

void AppendRecord(dos::RecordFile& file, const uint8_t* bytes) {
  dos::OrFail(file.Seek(file.Count()), "seek", file.name());
  dos::OrFail(file.Write(bytes), "write", file.name());
}

// Where the new message goes, from what the base holds now.
struct Placement {
  int64_t number = 0;
  int64_t start_block = 0;
  int64_t block_count = 0;
};

Placement PlaceMessage(OpenBase& base, const formats::InfoRecord& info, uint16_t block_count) {
  Placement place;
  int64_t headers = base.header.Count();
  if (headers > 0) {
    HeaderBytes last{};
    ReadRecord(base.header, headers - 1, last.data());
    place.number = int64_t{formats::DecodeHeader(last.data()).number} + 1;
  } else {
    // A fresh base: the numbers go on from the information record.
    place.number = int64_t{info.high} + 1;
  }
  // The text goes after the whole records the text file holds, so that the header always
  // points at its own text, also when an earlier failure left text without a header.
  int64_t text_bytes = 0;
  dos::OrFail(base.text.Size(&text_bytes), "size", base.text_name);
  place.start_block = text_bytes / formats::kTextRecordBytes;
  place.block_count = block_count;
  return place;
}

// Why the message cannot be posted without wrapping a 16-bit field, or empty when it can.
std::string_view WrapReason(const Placement& place, const formats::InfoRecord& info, int board) {
  if (place.number > kLargest16Bit) return "the message number would pass 65535";
  if (place.start_block + place.block_count - 1 > kLargest16Bit ||
      place.start_block > kLargest16Bit) {
    return "the message text would pass record 65535";
  }
  if (info.total == kLargest16Bit || info.BoardCount(board) == kLargest16Bit) {
    return "the message count would pass 65535";
  }
  return {};
}

void ReportRefusal(std::string_view reason) {
  console::SetForeground(console::kErrorColor);
  console::Write("!! Message Base: ");
  console::Write(reason);
  console::WriteLine("!");
  console::WriteLine("!! Birthday Messages will NOT be sent!");
  console::LineEnd();
}

void ReportBoardOutOfRange(int board) {
  console::SetForeground(console::kErrorColor);
  console::Write("!! Greeting Board ");
  console::WriteNumber(board);
  console::WriteLine(" is not a board of 1 to 200!");
  console::WriteLine("!! Birthday Messages will NOT be sent!");
  console::LineEnd();
}

// Copies the greeting records to the text file from `start_block` on. A copy that stores less
// than it was given (a full disk) cuts the text file back to its size before the copy and
// ends the run: nothing else of the base has been written then.
void CopyText(OpenBase& base, int64_t start_block) {
  int64_t size_before = 0;
  dos::OrFail(base.text.Size(&size_before), "size", base.text_name);
  dos::OrFail(base.text.Seek(start_block * formats::kTextRecordBytes), "seek", base.text_name);
  std::array<uint8_t, formats::kTextRecordBytes> chunk{};
  for (;;) {
    size_t got = 0;
    dos::OrFail(base.work.Read(chunk.data(), chunk.size(), &got), "read", kGreetingWorkFile);
    if (got == 0) break;
    size_t stored = 0;
    if (int error = base.text.Write(chunk.data(), got, &stored); error != 0) {
      dos::OrFail(base.text.Seek(size_before), "seek", base.text_name);
      dos::OrFail(base.text.Truncate(), "truncate", base.text_name);
      dos::OrFail(error, "write", base.text_name);
    }
  }
}

std::string TwoDigitText(int value) {
  std::string text = std::to_string(value);
  console::TwoDigits(text);
  return text;
}

formats::MessageHeader BuildHeader(const Placement& place, const PostingTarget& target,
                                   std::string_view display_name) {
  dos::DateTime now = dos::Now();
  std::string year = std::to_string(now.year);
  year.erase(0, 2);
  console::TwoDigits(year);

  formats::MessageHeader header;
  header.number = static_cast<uint16_t>(place.number);
  header.start_block = static_cast<uint16_t>(place.start_block);
  header.block_count = static_cast<uint16_t>(place.block_count);
  header.attributes = kPrivateLocalAttributes;
  header.board = target.board;
  header.time = TwoDigitText(now.hour) + ":" + TwoDigitText(now.minute);
  header.date = TwoDigitText(now.month) + "-" + TwoDigitText(now.day) + "-" + year;
  header.to = display_name;
  header.from = target.sysop_name;
  header.subject = kGreetingSubject;
  return header;
}

void WriteIndexes(OpenBase& base, const formats::MessageHeader& header) {
  std::array<uint8_t, formats::kIndexBytes> index{};
  formats::EncodeIndex({header.number, header.board}, index.data());
  AppendRecord(base.index, index.data());

  std::array<uint8_t, formats::kToIndexBytes> to_index{};
  formats::EncodeToIndex(header.to, to_index.data());
  AppendRecord(base.to_index, to_index.data());
}

void RewriteInfo(OpenBase& base, formats::InfoRecord info, const formats::MessageHeader& header) {
  info.high = header.number;
  ++info.BoardCount(header.board);
  ++info.total;
  InfoBytes bytes{};
  formats::EncodeInfo(info, bytes.data());
  dos::OrFail(base.info.Seek(0), "seek", base.info_name);
  dos::OrFail(base.info.Write(bytes.data()), "write", base.info_name);
  dos::OrFail(base.info.Truncate(), "truncate", base.info_name);
}

void ShowRecipient(std::string_view display_name) {
  console::SetForeground(kNoticeColor);
  console::Write(">> Writing Birthday Greeting to: ");
  console::SetForeground(kNameColor);
  console::Write("[ ");
  console::Write(display_name);
  console::Write(" ]");
  console::LineEnd();
  console::SetForeground(kNoticeColor);
}

}  // namespace

std::optional<Problem> CheckGreetingBoard(int board) {
  if (formats::BoardInRange(board)) return std::nullopt;
  ReportBoardOutOfRange(board);
  return Problem{"the greeting board " + std::to_string(board) + " is not a board of 1 to 200", ""};
}

PostResult PostGreeting(const PostingTarget& target, std::string_view display_name) {
  ShowRecipient(display_name);

  OpenBase base;
  OpenAll(base, target.message_dir);
  InfoBytes info_bytes{};
  ReadRecord(base.info, 0, info_bytes.data());
  const formats::InfoRecord info = formats::DecodeInfo(info_bytes.data());
  Placement place = PlaceMessage(base, info, target.block_count);
  std::string_view reason = WrapReason(place, info, target.board);
  if (!reason.empty()) {
    CloseAll(base);
    ReportRefusal(reason);
    console::SetForeground(kNoticeColor);
    return {PostOutcome::kRefused,
            Problem{"no greeting was posted: " + std::string(reason), target.message_dir}};
  }

  CopyText(base, place.start_block);
  const formats::MessageHeader header = BuildHeader(place, target, display_name);
  HeaderBytes header_bytes{};
  formats::EncodeHeader(header, header_bytes.data());
  AppendRecord(base.header, header_bytes.data());
  WriteIndexes(base, header);
  RewriteInfo(base, info, header);
  CloseAll(base);
  return {};
}

}  // namespace lister
