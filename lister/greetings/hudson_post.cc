#include "lister/greetings/hudson_post.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/fatal.h"
#include "console/screens.h"
#include "console/text_layout.h"
#include "dos/clock.h"
#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/file_lock.h"
#include "dos/signal_hold.h"
#include "formats/hudson.h"
#include "lister/greetings/base_repair.h"
#include "lister/greetings/board_lock.h"
#include "lister/greetings/greeting_text.h"
#include "lister/greetings/posting_guard.h"

namespace lister {
namespace {

constexpr uint8_t kPrivateLocalAttributes = formats::kAttributePrivate | formats::kAttributeLocal;
constexpr std::string_view kGreetingSubject = "Happy Birthday Greeting!";

constexpr int64_t kLargest16Bit = 65535;

// Headers are read in blocks of this many when the run catches up with the base.
constexpr int64_t kHeadersPerRead = 256;

constexpr int kNoticeColor = 11;

constexpr const char* kTextFile = formats::kTextFileName;
constexpr const char* kHeaderFile = formats::kHeaderFileName;
constexpr const char* kIndexFile = formats::kIndexFileName;
constexpr const char* kToIndexFile = formats::kToIndexFileName;
constexpr const char* kInfoFile = formats::kInfoFileName;

using HeaderBytes = std::array<uint8_t, formats::kHeaderBytes>;
using InfoBytes = std::array<uint8_t, formats::kInfoBytes>;

// The base's files, all open before anything is written, so that a missing one stops the run
// while the base is still untouched; the information record's last, as the lock is on it. Every
// write goes straight to the file.
using OpenBase = HudsonBaseFiles;

// Opens the base's files once the board's lock is had, so that they are the files under the
// lock, and at the run's first posting reads the greeting's records. A file that cannot be
// opened ends the run under the failure rule, after the greeting's line, so that the screen
// names the user whose greeting stopped the run.
void OpenAll(KnownHeaders& known, const std::string& dir, std::string_view display_name) {
  OpenBase& base = known.files;
  const struct {
    BaseFile* file;
    const char* name;
  } files[] = {
      {&base.text, kTextFile},        {&base.header, kHeaderFile}, {&base.index, kIndexFile},
      {&base.to_index, kToIndexFile}, {&base.info, kInfoFile},
  };
  for (const auto& one : files) OpenBaseFile(*one.file, dir + one.name, display_name);
  if (known.text) return;
  std::string records;
  if (const int error = ReadGreetingRecords(&records); error != 0) {
    ShowGreetingName(">> Writing Birthday Greeting to: ", display_name);
    dos::OrFail(error, "open", kGreetingWorkFile);
  }
  known.text = std::move(records);
}

int64_t SizeOf(dos::File& file) {
  int64_t size = 0;
  dos::OrFail(file.Size(&size), "size", file.name());
  return size;
}

// Reads `size` bytes at `position`; fewer is a read past the end (100).
void ReadExactly(dos::File& file, int64_t position, uint8_t* bytes, size_t size) {
  size_t done = 0;
  dos::OrFail(file.ReadAt(position, bytes, size, &done), "read", file.name());
  if (done < size) dos::OrFail(console::kErrorReadPastEnd, "read", file.name());
}

void WriteExactly(dos::File& file, int64_t position, const uint8_t* bytes, size_t size) {
  size_t done = 0;
  dos::OrFail(file.WriteAt(position, bytes, size, &done), "write", file.name());
}

void CutAt(dos::File& file, int64_t size) {
  dos::OrFail(file.Seek(size), "seek", file.name());
  dos::OrFail(file.Truncate(), "truncate", file.name());
}

// The information record's bytes as they stand.
std::string ReadInfoBytes(OpenBase& base) {
  std::string bytes(formats::kInfoBytes, '\0');
  ReadExactly(base.info.file, 0, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  return bytes;
}

formats::InfoRecord DecodeInfo(const std::string& bytes) {
  return formats::DecodeInfo(reinterpret_cast<const uint8_t*>(bytes.data()));
}

// A file longer than one information record is cut to it.
void CutInfoToOneRecord(OpenBase& base) {
  if (base.info.size <= formats::kInfoBytes) return;
  CutAt(base.info.file, formats::kInfoBytes);
  base.info.size = formats::kInfoBytes;
}

// The information record is always written whole at its start: one write that a stop does not
// tear.
void WriteInfo(OpenBase& base, const formats::InfoRecord& info) {
  InfoBytes bytes{};
  formats::EncodeInfo(info, bytes.data());
  WriteExactly(base.info.file, 0, bytes.data(), bytes.size());
  CutInfoToOneRecord(base);
}

// Records `first` to `first + count - 1` of a file of `record_bytes` records, decoded.
template <typename Record, typename Decode>
std::vector<Record> ReadRecords(dos::File& file, int64_t first, int64_t count, int record_bytes,
                                Decode decode) {
  std::vector<uint8_t> bytes(static_cast<size_t>(count * record_bytes));
  if (!bytes.empty()) ReadExactly(file, first * record_bytes, bytes.data(), bytes.size());
  std::vector<Record> records;
  records.reserve(static_cast<size_t>(count));
  for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(record_bytes)) {
    records.push_back(decode(bytes.data() + at));
  }
  return records;
}

std::vector<formats::MessageHeader> ReadHeaders(dos::File& file, int64_t first, int64_t count) {
  return ReadRecords<formats::MessageHeader>(file, first, count, formats::kHeaderBytes,
                                             formats::DecodeHeader);
}

// The last header, and when it is deleted and MSGINFO.BBS does not give its number, the
// headers before it back to the last live one, read in blocks.
std::vector<formats::MessageHeader> TrailingHeaders(dos::File& file, int64_t count,
                                                    const formats::InfoRecord& info) {
  if (count == 0) return {};
  std::vector<formats::MessageHeader> headers = ReadHeaders(file, count - 1, 1);
  if (!formats::IsDeleted(headers.back()) || headers.back().number == info.high) return headers;
  int64_t first = count - 1;
  while (first > 0) {
    const int64_t take = std::min(kHeadersPerRead, first);
    first -= take;
    std::vector<formats::MessageHeader> block = ReadHeaders(file, first, take);
    headers.insert(headers.begin(), block.begin(), block.end());
    if (std::any_of(block.begin(), block.end(),
                    [](const formats::MessageHeader& h) { return !formats::IsDeleted(h); })) {
      break;
    }
  }
  return headers;
}

// The sizes are the ones the lock's look found.
BaseTail ReadTail(OpenBase& base, const formats::InfoRecord& info) {
  BaseTail tail;
  tail.text_bytes = base.text.size;
  tail.header_bytes = base.header.size;
  tail.index_bytes = base.index.size;
  tail.to_index_bytes = base.to_index.size;
  tail.info = info;
  tail.headers = TrailingHeaders(base.header.file, tail.header_bytes / formats::kHeaderBytes, info);
  if (const int64_t count = tail.index_bytes / formats::kIndexBytes; count > 0) {
    tail.last_index = ReadRecords<formats::IndexRecord>(base.index.file, count - 1, 1,
                                                        formats::kIndexBytes, formats::DecodeIndex)
                          .back();
  }
  if (const int64_t count = tail.to_index_bytes / formats::kToIndexBytes; count > 0) {
    tail.last_to_name = ReadRecords<std::string>(base.to_index.file, count - 1, 1,
                                                 formats::kToIndexBytes, formats::DecodeToIndex)
                            .back();
  }
  return tail;
}

// Every whole record of the record files: for a tail that disagrees, which is rare.
BaseRecords ReadRecordsWhole(OpenBase& base, const BaseTail& tail) {
  BaseRecords records;
  records.text_bytes = tail.text_bytes;
  records.header_bytes = tail.header_bytes;
  records.index_bytes = tail.index_bytes;
  records.to_index_bytes = tail.to_index_bytes;
  records.info = tail.info;
  records.headers = ReadHeaders(base.header.file, 0, tail.header_bytes / formats::kHeaderBytes);
  records.indexes =
      ReadRecords<formats::IndexRecord>(base.index.file, 0, tail.index_bytes / formats::kIndexBytes,
                                        formats::kIndexBytes, formats::DecodeIndex);
  records.to_names =
      ReadRecords<std::string>(base.to_index.file, 0, tail.to_index_bytes / formats::kToIndexBytes,
                               formats::kToIndexBytes, formats::DecodeToIndex);
  return records;
}

void ShowRepaired(const std::vector<std::string>& done) {
  console::SetForeground(console::kErrorColor);
  for (const std::string& line : done) {
    console::Write("!! Message Base: repaired ");
    console::Write(line);
    console::LineEnd();
  }
  console::SetForeground(kNoticeColor);
}

template <typename Record, typename Encode>
void AppendRecords(dos::File& file, int64_t at, const std::vector<Record>& records,
                   int record_bytes, Encode encode) {
  if (records.empty()) return;
  std::vector<uint8_t> bytes(records.size() * static_cast<size_t>(record_bytes));
  for (size_t i = 0; i < records.size(); ++i) {
    encode(records[i], bytes.data() + i * static_cast<size_t>(record_bytes));
  }
  WriteExactly(file, at, bytes.data(), bytes.size());
}

// What the posting has read of the base under the lock: the information record (its bytes and
// what they say) and, while nothing was mended, the last header.
struct BaseLook {
  std::string info_bytes;
  formats::InfoRecord info;
  std::optional<formats::MessageHeader> last_header;
};

// Whether the tail the run remembers is the one the base holds now: the information record
// just read is byte for byte the one remembered, and each appended file has the size
// remembered (as the lock's look at its name found it). Then the tail's records are the ones
// remembered and need not be read again. This is sound because every change that bears on the
// quick look changes a size or the information record: another writer's message, whole or torn,
// appends to at least one of the four files (a partial record is only ever overwritten at the
// file's end, which changes its size too, and a tail with a partial record is never taken as
// whole); a deletion or a renumbering in place rewrites the counts or the numbers the
// information record holds; a base written anew beside the old one and renamed over it is
// another file, which the lock's look gives up and opens again, forgetting the tail. What
// changes neither (a message marked read, its text edited in place) leaves the records the quick
// look and the catching up use as they were: the last headers' numbers, deletion marks, boards,
// to-names and text blocks, and the last index and to-index records.
bool StillTheTail(const RememberedTail& remembered, const std::string& info_bytes,
                  const OpenBase& base) {
  const BaseTail& tail = remembered.tail;
  return remembered.info_bytes == info_bytes && tail.text_bytes == base.text.size &&
         tail.header_bytes == base.header.size && tail.index_bytes == base.index.size &&
         tail.to_index_bytes == base.to_index.size;
}

// Mends the base in the order the plan gives, so that a stop during the repair leaves a state
// the next repair recognises; the stop signals wait for its last write. Returns what the
// posting needs of the base as it now stands. `remembered` is the tail an earlier posting of
// the run left, if any; it becomes the tail read now, or is forgotten when the base is mended.
BaseLook RepairTail(OpenBase& base, std::optional<RememberedTail>& remembered) {
  BaseLook look;
  look.info_bytes = ReadInfoBytes(base);
  if (remembered && StillTheTail(*remembered, look.info_bytes, base)) {
    look.info = remembered->tail.info;  // decoded from the same bytes
  } else {
    look.info = DecodeInfo(look.info_bytes);
    remembered = RememberedTail{look.info_bytes, ReadTail(base, look.info)};
  }
  const BaseTail& tail = remembered->tail;
  if (!tail.headers.empty()) look.last_header = tail.headers.back();
  if (TailAgrees(tail)) return look;
  const TailRepair repair = PlanTailRepair(ReadRecordsWhole(base, tail));
  if (repair.empty()) return look;
  {
    const dos::StopSignalHold hold;
    if (repair.info && repair.info_first) WriteInfo(base, *repair.info);
    if (repair.to_index_bytes < tail.to_index_bytes) {
      CutAt(base.to_index.file, repair.to_index_bytes);
    }
    if (repair.index_bytes < tail.index_bytes) CutAt(base.index.file, repair.index_bytes);
    if (repair.header_bytes < tail.header_bytes) CutAt(base.header.file, repair.header_bytes);
    AppendRecords(base.index.file, repair.index_bytes, repair.indexes_added, formats::kIndexBytes,
                  formats::EncodeIndex);
    AppendRecords(base.to_index.file, repair.to_index_bytes, repair.to_names_added,
                  formats::kToIndexBytes,
                  [](const std::string& name, uint8_t* at) { formats::EncodeToIndex(name, at); });
    if (repair.info && !repair.info_first) WriteInfo(base, *repair.info);
  }
  remembered.reset();
  ShowRepaired(repair.done);
  // A repair is rare: the base is looked at again as it now stands.
  for (BaseFile* file : base.Held()) file->size = SizeOf(file->file);
  look.info_bytes = ReadInfoBytes(base);
  look.info = DecodeInfo(look.info_bytes);
  look.last_header.reset();
  return look;
}

std::string TwoDigitText(int value) {
  std::string text = std::to_string(value);
  console::TwoDigits(text);
  return text;
}

// Post time and date, from one reading of the clock.
struct PostStamp {
  std::string time;  // HH:MM
  std::string date;  // MM-DD-YY
};

PostStamp StampNow() {
  dos::DateTime now = dos::Now();
  std::string year = std::to_string(now.year);
  year.erase(0, 2);
  console::TwoDigits(year);
  return {TwoDigitText(now.hour) + ":" + TwoDigitText(now.minute),
          TwoDigitText(now.month) + "-" + TwoDigitText(now.day) + "-" + year};
}

std::string CutToName(std::string_view text) {
  return std::string(text.substr(0, formats::kNameCapacity));
}

bool IsGreeting(const formats::MessageHeader& header) {
  return !formats::IsDeleted(header) && header.subject == kGreetingSubject;
}

KnownGreeting GreetingOf(const formats::MessageHeader& header) {
  return {header.date, header.to, header.from, header.board};
}

void ForgetHeaders(KnownHeaders& known) {
  known.count = 0;
  known.last_number = 0;
  known.greetings.clear();
}

// The header at `position` of the file.
formats::MessageHeader ReadHeader(dos::File& file, int64_t position) {
  HeaderBytes bytes{};
  ReadExactly(file, position * formats::kHeaderBytes, bytes.data(), bytes.size());
  return formats::DecodeHeader(bytes.data());
}

// Reads the headers added since `known` was brought up to date; a base that is shorter than
// known, or whose header at the known end changed, was written anew and is read from the start.
// `last_header` is the file's last header when the posting has read it already.
void CatchUp(OpenBase& base, KnownHeaders& known,
             const std::optional<formats::MessageHeader>& last_header) {
  const int64_t count = base.header.size / formats::kHeaderBytes;
  if (known.count > count) ForgetHeaders(known);
  if (known.count > 0) {
    const formats::MessageHeader at_known_end = known.count == count && last_header
                                                    ? *last_header
                                                    : ReadHeader(base.header.file, known.count - 1);
    if (at_known_end.number != known.last_number) ForgetHeaders(known);
  }
  std::vector<uint8_t> block;
  while (known.count < count) {
    const int64_t take = std::min(kHeadersPerRead, count - known.count);
    block.resize(static_cast<size_t>(take * formats::kHeaderBytes));
    ReadExactly(base.header.file, known.count * formats::kHeaderBytes, block.data(), block.size());
    for (size_t at = 0; at < block.size(); at += formats::kHeaderBytes) {
      const formats::MessageHeader header = formats::DecodeHeader(block.data() + at);
      if (IsGreeting(header)) known.greetings.insert(GreetingOf(header));
      known.last_number = header.number;
    }
    known.count += take;
  }
}

// Where the new message goes, from what the base holds now.
struct Placement {
  int64_t number = 0;
  int64_t start_block = 0;
  int64_t block_count = 0;
  int64_t header_at = 0, index_at = 0, to_index_at = 0;  // byte positions of the new records
};

// `known` has just caught up with the header file, so its count and last number are the
// file's own.
Placement PlaceMessage(const OpenBase& base, const formats::InfoRecord& info,
                       const KnownHeaders& known, uint16_t block_count) {
  Placement place;
  // After the last header's number; in a fresh base, after the information record's.
  place.number = int64_t{known.count > 0 ? known.last_number : info.high} + 1;
  // The text goes after the whole records the text file holds, so that the header always
  // points at its own text, also when an earlier failure left text without a header. Each
  // record goes after the whole records of its file, as a partial one is overwritten.
  place.start_block = base.text.size / formats::kTextRecordBytes;
  place.block_count = block_count;
  place.header_at = known.count * formats::kHeaderBytes;
  place.index_at = base.index.size / formats::kIndexBytes * formats::kIndexBytes;
  place.to_index_at = base.to_index.size / formats::kToIndexBytes * formats::kToIndexBytes;
  return place;
}

// Why the message cannot be posted within the base's 16-bit fields, or empty when it can.
// $FFFF marks deleted messages in the index, so 65534 is the highest number.
std::string_view LimitReason(const Placement& place, const formats::InfoRecord& info, int board) {
  if (place.number > formats::kHighestMessageNumber) return "the message number would pass 65534";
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
  console::SetForeground(kNoticeColor);
}

void ReportBoardOutOfRange(int board) {
  console::SetForeground(console::kErrorColor);
  console::Write("!! Greeting Board ");
  console::WriteNumber(board);
  console::WriteLine(" is not a board of 1 to 200!");
  console::WriteLine("!! Birthday Messages will NOT be sent!");
  console::LineEnd();
}

formats::MessageHeader BuildHeader(const Placement& place, const PostingTarget& target,
                                   const PostStamp& stamp, std::string_view display_name) {
  formats::MessageHeader header;
  header.number = static_cast<uint16_t>(place.number);
  header.start_block = static_cast<uint16_t>(place.start_block);
  header.block_count = static_cast<uint16_t>(place.block_count);
  header.attributes = kPrivateLocalAttributes;
  header.board = target.board;
  header.time = stamp.time;
  header.date = stamp.date;
  header.to = CutToName(display_name);
  header.from = CutToName(target.sysop_name);
  header.subject = kGreetingSubject;
  return header;
}

// The file's size once `bytes` are written at `from`.
int64_t SizeAfter(const BaseFile& file, int64_t from, size_t bytes) {
  return std::max(file.size, from + static_cast<int64_t>(bytes));
}
// Whether `bytes` written at `from` end the file.
bool EndsFile(const BaseFile& file, int64_t from, size_t bytes) {
  return from + static_cast<int64_t>(bytes) >= file.size;
}

// The records of the message in the order that lets a stop anywhere be mended: text (the
// greeting's records in one write), header, index, to-index, all in the files before the
// information record counts the message. The writes are one step: a stop signal waits for the
// last of them, and a write the disk refuses puts the base back as it was before the posting.
// Returns the base's tail as a read of it would find it now: the records just written are the
// files' last, decoded from the very bytes written.
std::optional<RememberedTail> WriteMessage(OpenBase& base, const Placement& place,
                                           const formats::MessageHeader& header, BaseLook look,
                                           const std::string& text) {
  PostingGuard guard;
  const struct {
    BaseFile* file;
    int64_t write_from;
  } appended[] = {
      {&base.text, place.start_block * formats::kTextRecordBytes},
      {&base.header, place.header_at},
      {&base.index, place.index_at},
      {&base.to_index, place.to_index_at},
  };
  for (const auto& one : appended) {
    dos::OrFail(guard.Appends(one.file->file, one.write_from, one.file->size), "read",
                one.file->file.name());
  }
  guard.Rewrites(base.info.file, 0, std::move(look.info_bytes));

  if (!text.empty()) {
    guard.Write(base.text.file, place.start_block * formats::kTextRecordBytes, text.data(),
                text.size());
  }
  HeaderBytes header_bytes{};
  formats::EncodeHeader(header, header_bytes.data());
  guard.Write(base.header.file, place.header_at, header_bytes.data(), header_bytes.size());
  std::array<uint8_t, formats::kIndexBytes> index{};
  formats::EncodeIndex({header.number, header.board}, index.data());
  guard.Write(base.index.file, place.index_at, index.data(), index.size());
  std::array<uint8_t, formats::kToIndexBytes> to_index{};
  formats::EncodeToIndex(header.to, to_index.data());
  guard.Write(base.to_index.file, place.to_index_at, to_index.data(), to_index.size());
  formats::InfoRecord info = look.info;
  info.high = header.number;
  ++info.BoardCount(header.board);
  ++info.total;
  InfoBytes info_bytes{};
  formats::EncodeInfo(info, info_bytes.data());
  guard.Write(base.info.file, 0, info_bytes.data(), info_bytes.size());
  CutInfoToOneRecord(base);

  // Each record goes after the whole records of its file (PlaceMessage), so it is the file's
  // last; the header is live, so the quick look reads no header before it.
  if (!EndsFile(base.header, place.header_at, header_bytes.size()) ||
      !EndsFile(base.index, place.index_at, index.size()) ||
      !EndsFile(base.to_index, place.to_index_at, to_index.size())) {
    return std::nullopt;
  }
  RememberedTail written;
  written.info_bytes.assign(info_bytes.begin(), info_bytes.end());
  BaseTail& tail = written.tail;
  tail.text_bytes =
      SizeAfter(base.text, place.start_block * formats::kTextRecordBytes, text.size());
  tail.header_bytes = SizeAfter(base.header, place.header_at, header_bytes.size());
  tail.index_bytes = SizeAfter(base.index, place.index_at, index.size());
  tail.to_index_bytes = SizeAfter(base.to_index, place.to_index_at, to_index.size());
  tail.headers = {formats::DecodeHeader(header_bytes.data())};
  tail.last_index = formats::DecodeIndex(index.data());
  tail.last_to_name = formats::DecodeToIndex(to_index.data());
  tail.info = formats::DecodeInfo(info_bytes.data());
  return written;
}

}  // namespace

std::optional<Problem> CheckGreetingBoard(int board) {
  if (formats::BoardInRange(board)) return std::nullopt;
  ReportBoardOutOfRange(board);
  return Problem{"the greeting board " + std::to_string(board) + " is not a board of 1 to 200", ""};
}

PostResult PostGreeting(const PostingTarget& target, KnownHeaders& known,
                        std::string_view display_name) {
  // The lock comes first and the files after it, so that the files read and written are the
  // ones under the lock, also when another program replaced them while this run waited.
  const BaseLockPlace lock_place = HudsonLockPlace(target.message_dir);
  OpenBase& base = known.files;
  const std::array<BaseFile*, 5> held = base.Held();
  const bool was_held = base.info.file.is_open();
  dos::FileLock lock;
  if (!LockForGreeting(lock_place, target.lock_wait_milliseconds, display_name, lock, held)) {
    return {PostOutcome::kRefused, Problem{kBaseStayedLocked, lock_place.lock_file}};
  }
  if (!base.info.file.is_open()) {
    // Held files given up lead to a base another program put in place of the one they were:
    // its headers are read from the start.
    if (was_held) ForgetHeaders(known);
    known.tail.reset();
    OpenAll(known, target.message_dir, display_name);
  }

  const BaseLook look = RepairTail(base, known.tail);
  CatchUp(base, known, look.last_header);

  const PostStamp stamp = StampNow();
  const KnownGreeting wanted{stamp.date, CutToName(display_name), CutToName(target.sysop_name),
                             target.board};
  if (known.greetings.contains(wanted)) {
    ShowGreetingName(">> Already greeted today: ", display_name);
    lock.Release();
    return {PostOutcome::kAlreadyGreeted, std::nullopt};
  }
  ShowGreetingName(">> Writing Birthday Greeting to: ", display_name);

  const Placement place = PlaceMessage(base, look.info, known, target.block_count);
  if (std::string_view reason = LimitReason(place, look.info, target.board); !reason.empty()) {
    lock.Release();
    CloseHudsonBase(known);
    ReportRefusal(reason);
    return {PostOutcome::kRefused,
            Problem{"no greeting was posted: " + std::string(reason), target.message_dir}};
  }
  const formats::MessageHeader header = BuildHeader(place, target, stamp, display_name);
  known.tail = WriteMessage(base, place, header, look, *known.text);
  lock.Release();
  ++known.count;
  known.last_number = header.number;
  known.greetings.insert(GreetingOf(header));
  return {};
}

void CloseHudsonBase(KnownHeaders& known) {
  known.tail.reset();
  CloseBaseFiles(known.files.Held());
}

}  // namespace lister
