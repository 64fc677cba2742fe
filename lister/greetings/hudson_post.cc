#include "lister/greetings/hudson_post.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/fatal.h"
#include "console/screens.h"
#include "console/text_layout.h"
#include "dos/binary_fields.h"
#include "dos/clock.h"
#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/record_file.h"
#include "lister/greetings/greeting_text.h"
#include "lister/settings/settings.h"

namespace lister {
namespace {

constexpr int kTextRecordSizeBytes = 256;

constexpr int kHeaderSizeBytes = 187;
constexpr int kHeaderNumberOffset = 0;
constexpr int kHeaderStartBlockOffset = 8;
constexpr int kHeaderBlockCountOffset = 10;
constexpr int kHeaderAttributesOffset = 24;
constexpr int kHeaderBoardOffset = 26;
constexpr int kHeaderTimeOffset = 27;
constexpr int kHeaderTimeCapacity = 5;
constexpr int kHeaderDateOffset = 33;
constexpr int kHeaderDateCapacity = 8;
constexpr int kHeaderToOffset = 42;
constexpr int kHeaderFromOffset = 78;
constexpr int kNameCapacity = 35;
constexpr int kHeaderSubjectOffset = 114;
constexpr int kHeaderSubjectCapacity = 72;
constexpr uint8_t kPrivateLocalAttributes = 8 + 64;
constexpr std::string_view kGreetingSubject = "Happy Birthday Greeting!";

constexpr int kIndexSizeBytes = 3;
constexpr int kToIndexSizeBytes = 36;

constexpr int kInfoSizeBytes = 406;
constexpr int kInfoHighOffset = 2;
constexpr int kInfoTotalOffset = 4;
constexpr int kFirstBoard = 1;
constexpr int kLastBoard = 200;

constexpr int64_t kLargest16Bit = 65535;

constexpr int kNoticeColor = 11;
constexpr int kNameColor = 12;

constexpr char kTextFile[] = "msgtxt.bbs";
constexpr char kHeaderFile[] = "msghdr.bbs";
constexpr char kIndexFile[] = "msgidx.bbs";
constexpr char kToIndexFile[] = "msgtoidx.bbs";
constexpr char kInfoFile[] = "msginfo.bbs";

using HeaderBytes = std::array<uint8_t, kHeaderSizeBytes>;
using InfoBytes = std::array<uint8_t, kInfoSizeBytes>;

int BoardCountOffset(int board) { return 4 + 2 * board; }

bool BoardInRange(int board) { return board >= kFirstBoard && board <= kLastBoard; }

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

void OpenAll(OpenBase& base) {
  const std::string& dir = TheSettings().message_dir;
  base.text_name = dir + kTextFile;
  base.header_name = dir + kHeaderFile;
  base.index_name = dir + kIndexFile;
  base.to_index_name = dir + kToIndexFile;
  base.info_name = dir + kInfoFile;
  dos::OrFail(base.text.Open(base.text_name, dos::OpenMode::kReadWrite), "open", base.text_name);
  OpenRecords(base.header, base.header_name, kHeaderSizeBytes);
  OpenRecords(base.index, base.index_name, kIndexSizeBytes);
  OpenRecords(base.to_index, base.to_index_name, kToIndexSizeBytes);
  OpenRecords(base.info, base.info_name, kInfoSizeBytes);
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

Placement PlaceMessage(OpenBase& base, const InfoBytes& info) {
  Placement place;
  int64_t headers = base.header.Count();
  if (headers > 0) {
    HeaderBytes last{};
    ReadRecord(base.header, headers - 1, last.data());
    place.number = int64_t{dos::ReadU16(last.data() + kHeaderNumberOffset)} + 1;
  } else {
    // A fresh base: the numbers go on from the information record.
    place.number = int64_t{dos::ReadU16(info.data() + kInfoHighOffset)} + 1;
  }
  // The text goes after the whole records the text file holds, so that the header always
  // points at its own text, also when an earlier failure left text without a header.
  int64_t text_bytes = 0;
  dos::OrFail(base.text.Size(&text_bytes), "size", base.text_name);
  place.start_block = text_bytes / kTextRecordSizeBytes;
  place.block_count = GreetingBlockCount();
  return place;
}

// Why the message cannot be posted without wrapping a 16-bit field, or empty when it can.
std::string_view WrapReason(const Placement& place, const InfoBytes& info, int board) {
  if (place.number > kLargest16Bit) return "the message number would pass 65535";
  if (place.start_block + place.block_count - 1 > kLargest16Bit ||
      place.start_block > kLargest16Bit) {
    return "the message text would pass record 65535";
  }
  if (dos::ReadU16(info.data() + kInfoTotalOffset) == kLargest16Bit ||
      dos::ReadU16(info.data() + BoardCountOffset(board)) == kLargest16Bit) {
    return "the message count would pass 65535";
  }
  return {};
}

void SwitchGreetingsOff(std::string_view reason) {
  console::SetForeground(console::kErrorColor);
  console::Write("!! Message Base: ");
  console::Write(reason);
  console::WriteLine("!");
  console::WriteLine("!! Birthday Messages will NOT be sent!");
  console::LineEnd();
  TheSettings().greetings_on = false;
}

void ReportBoardOutOfRange(int board) {
  console::SetForeground(console::kErrorColor);
  console::Write("!! Greeting Board ");
  console::WriteNumber(board);
  console::WriteLine(" is not a board of 1 to 200!");
  console::WriteLine("!! Birthday Messages will NOT be sent!");
  console::LineEnd();
  TheSettings().greetings_on = false;
}

// Copies the greeting records to the text file from `start_block` on. A copy that stores less
// than it was given (a full disk) cuts the text file back to its size before the copy and
// ends the run: nothing else of the base has been written then.
void CopyText(OpenBase& base, int64_t start_block) {
  int64_t size_before = 0;
  dos::OrFail(base.text.Size(&size_before), "size", base.text_name);
  dos::OrFail(base.text.Seek(start_block * kTextRecordSizeBytes), "seek", base.text_name);
  std::array<uint8_t, kTextRecordSizeBytes> chunk{};
  for (;;) {
    size_t got = 0;
    dos::OrFail(base.work.Read(chunk.data(), chunk.size(), &got), "read", kGreetingWorkFile);
    if (got == 0) break;
    size_t stored = 0;
    int error = base.text.Write(chunk.data(), got, &stored);
    if (error == 0 && stored < got) error = console::kErrorDiskWrite;
    if (error != 0) {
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

HeaderBytes BuildHeader(const Placement& place, int board, std::string_view display_name) {
  dos::DateTime now = dos::Now();
  std::string year = std::to_string(now.year);
  year.erase(0, 2);
  console::TwoDigits(year);
  std::string time = TwoDigitText(now.hour) + ":" + TwoDigitText(now.minute);
  std::string date = TwoDigitText(now.month) + "-" + TwoDigitText(now.day) + "-" + year;

  HeaderBytes header{};
  dos::WriteU16(header.data() + kHeaderNumberOffset, static_cast<uint16_t>(place.number));
  dos::WriteU16(header.data() + kHeaderStartBlockOffset, static_cast<uint16_t>(place.start_block));
  dos::WriteU16(header.data() + kHeaderBlockCountOffset, static_cast<uint16_t>(place.block_count));
  header[kHeaderAttributesOffset] = kPrivateLocalAttributes;
  header[kHeaderBoardOffset] = static_cast<uint8_t>(board);
  dos::WriteCountedString(header.data() + kHeaderTimeOffset, kHeaderTimeCapacity, time);
  dos::WriteCountedString(header.data() + kHeaderDateOffset, kHeaderDateCapacity, date);
  dos::WriteCountedString(header.data() + kHeaderToOffset, kNameCapacity, display_name);
  dos::WriteCountedString(header.data() + kHeaderFromOffset, kNameCapacity,
                          TheSettings().sysop_name);
  dos::WriteCountedString(header.data() + kHeaderSubjectOffset, kHeaderSubjectCapacity,
                          kGreetingSubject);
  return header;
}

void WriteIndexes(OpenBase& base, const Placement& place, int board,
                  std::string_view display_name) {
  std::array<uint8_t, kIndexSizeBytes> index{};
  dos::WriteU16(index.data(), static_cast<uint16_t>(place.number));
  index[2] = static_cast<uint8_t>(board);
  AppendRecord(base.index, index.data());

  std::array<uint8_t, kToIndexSizeBytes> to_index{};
  dos::WriteCountedString(to_index.data(), kNameCapacity, display_name);
  AppendRecord(base.to_index, to_index.data());
}

void RewriteInfo(OpenBase& base, InfoBytes& info, const Placement& place, int board) {
  uint8_t* board_count = info.data() + BoardCountOffset(board);
  uint8_t* total = info.data() + kInfoTotalOffset;
  dos::WriteU16(info.data() + kInfoHighOffset, static_cast<uint16_t>(place.number));
  dos::WriteU16(board_count, static_cast<uint16_t>(dos::ReadU16(board_count) + 1));
  dos::WriteU16(total, static_cast<uint16_t>(dos::ReadU16(total) + 1));
  dos::OrFail(base.info.Seek(0), "seek", base.info_name);
  dos::OrFail(base.info.Write(info.data()), "write", base.info_name);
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

void CheckGreetingBoard() {
  Settings& settings = TheSettings();
  if (settings.greetings_on && !BoardInRange(settings.greeting_board)) {
    ReportBoardOutOfRange(settings.greeting_board);
  }
}

void PostGreeting(std::string_view display_name) {
  ShowRecipient(display_name);
  int board = TheSettings().greeting_board;
  if (!BoardInRange(board)) {
    ReportBoardOutOfRange(board);
    return;
  }

  OpenBase base;
  OpenAll(base);
  InfoBytes info{};
  ReadRecord(base.info, 0, info.data());
  Placement place = PlaceMessage(base, info);
  std::string_view reason = WrapReason(place, info, board);
  if (!reason.empty()) {
    CloseAll(base);
    SwitchGreetingsOff(reason);
    console::SetForeground(kNoticeColor);
    return;
  }

  CopyText(base, place.start_block);
  HeaderBytes header = BuildHeader(place, board, display_name);
  AppendRecord(base.header, header.data());
  WriteIndexes(base, place, board, display_name);
  RewriteInfo(base, info, place, board);
  CloseAll(base);
}

}  // namespace lister
