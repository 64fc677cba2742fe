#include "lister/greetings/jam_post.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/fatal.h"
#include "console/screens.h"
#include "dos/clock.h"
#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/file_lock.h"
#include "dos/new_file.h"
#include "dos/signal_hold.h"
#include "formats/hudson.h"
#include "formats/jam.h"
#include "lister/greetings/board_lock.h"
#include "lister/greetings/greeting_text.h"
#include "lister/greetings/posting_guard.h"

namespace lister {
namespace {

constexpr std::string_view kGreetingSubject = "Happy Birthday Greeting!";
constexpr uint32_t kPrivateLocal = formats::kJamAttributeLocal | formats::kJamAttributePrivate;
constexpr std::string_view kPidLine = "\x01PID: ";
constexpr std::string_view kMsgIdLine = "\x01MSGID: ";
// Offsets and fields are 32 bits: no file may grow past this.
constexpr uint64_t kLargestFileBytes = uint64_t{1} << 32;
constexpr uint64_t kLargestNumber = 0xFFFFFFFF;
// The lock the format names: the first byte of the .JHR.
constexpr int64_t kLockOffset = 0;
constexpr int64_t kLockLength = 1;
// The DOS error of a file that is not there.
constexpr int kFileNotFound = 2;
// ModCounter and ActiveMsgs lie side by side in the fixed header: one write puts both.
constexpr int64_t kCountersOffset = 8;
constexpr size_t kCountersBytes = 8;

constexpr int kNoticeColor = 11;

void ReportRefusal(const std::string& reason) {
  console::SetForeground(console::kErrorColor);
  console::WriteLine("!! Message Base: " + reason + "!");
  console::WriteLine("!! Birthday Messages will NOT be sent!");
  console::LineEnd();
  console::SetForeground(kNoticeColor);
}

PostResult Refused(const std::string& reason, const std::string& dos_path) {
  return {PostOutcome::kRefused, Problem{"no greeting was posted: " + reason, dos_path}};
}

std::string CutToName(std::string_view text) {
  return std::string(text.substr(0, formats::kNameCapacity));
}

struct BaseNames {
  std::string header, text, index, last_read;
  explicit BaseNames(const std::string& base)
      : header(base + formats::kJamHeaderExtension),
        text(base + formats::kJamTextExtension),
        index(base + formats::kJamIndexExtension),
        last_read(base + formats::kJamLastReadExtension) {}
};

using OpenBase = JamAreaFiles;

uint64_t SizeOf(dos::File& file) {
  int64_t size = 0;
  dos::OrFail(file.Size(&size), "size", file.name());
  return static_cast<uint64_t>(size);
}

std::string ReadBytes(dos::File& file, uint64_t position, uint64_t size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t done = 0;
  dos::OrFail(file.ReadAt(static_cast<int64_t>(position), bytes.data(), bytes.size(), &done),
              "read", file.name());
  if (done < bytes.size()) dos::OrFail(console::kErrorReadPastEnd, "read", file.name());
  return bytes;
}

void CutAt(dos::File& file, uint64_t size) {
  dos::OrFail(file.Seek(static_cast<int64_t>(size)), "seek", file.name());
  dos::OrFail(file.Truncate(), "truncate", file.name());
}

// The new area of a board that makes an area's files at its first message: three empty files,
// then the .JHR with its fixed header alone, placed whole. A posting running at the same time
// that made them first keeps its own.
void CreateEmptyBase(const BaseNames& names) {
  for (const std::string* name : {&names.text, &names.index, &names.last_read}) {
    dos::OrFail(dos::CreateFileIfMissing(*name), "create", *name);
  }
  const dos::DateTime now = dos::Now();
  formats::JamFixedHeader fixed;
  fixed.date_created = formats::JamTime(now.year, now.month, now.day, now.hour, now.minute);
  bool placed = false;
  dos::OrFail(dos::PlaceNewFile(names.header, formats::EncodeJamFixedHeader(fixed), &placed),
              "create", names.header);
}

// Which of the four files are missing; all of them: none listed and `*all` set.
std::vector<std::string> MissingFiles(const BaseNames& names, bool* all) {
  std::vector<std::string> missing;
  for (const std::string* name : {&names.header, &names.text, &names.index, &names.last_read}) {
    if (dos::KindOfFile(*name, dos::Links::kFollow) == dos::FileKind::kMissing) {
      missing.push_back(*name);
    }
  }
  *all = missing.size() == 4;
  return missing;
}

bool IsGreeting(const formats::JamMessageHeader& header) {
  return !header.deleted() && header.Subfield(formats::kSubfieldSubject) == kGreetingSubject;
}

// Reads the headers written since `known` was brought up to date, as far as they are whole. A
// base that is shorter than known, made anew, whose last known header changed, or that another
// program changed since the run last looked (its ModCounter moved on) is read from the start:
// another program may have deleted or rewritten headers in place, and a deleted message taken
// for live would have the repair set ActiveMsgs back up over the other program's deletion.
void ForgetHeaders(KnownJamHeaders& known) {
  known.end = 0;
  known.date_created = 0;
  known.headers.clear();
  known.greetings.clear();
  known.look.reset();
}

void CatchUp(dos::File& file, const formats::JamFixedHeader& fixed, uint64_t size,
             KnownJamHeaders& known) {
  bool anew = known.end > size || known.date_created != fixed.date_created ||
              (known.end != 0 && known.mod_counter != fixed.mod_counter);
  if (!anew && !known.headers.empty()) {
    const JamHeaderSummary& last = known.headers.back();
    const std::string bytes = ReadBytes(file, last.offset, known.end - last.offset);
    const std::optional<formats::JamMessageHeader> header = formats::DecodeJamHeader(bytes);
    anew = !header || header->message_number != last.number;
  }
  if (anew || known.end == 0) {
    ForgetHeaders(known);
    known.end = formats::kJamFixedHeaderBytes;
    known.date_created = fixed.date_created;
  }
  if (known.end >= size) return;
  const std::string bytes = ReadBytes(file, known.end, size - known.end);
  const std::string_view rest(bytes);
  size_t at = 0;
  while (at < rest.size()) {
    const std::optional<formats::JamMessageHeader> header =
        formats::DecodeJamHeader(rest.substr(at));
    if (!header) break;
    const uint64_t offset = known.end + at;
    known.headers.push_back({offset, header->message_number,
                             formats::JamCrc(header->Subfield(formats::kSubfieldReceiverName)),
                             header->deleted(), uint64_t{header->offset} + header->text_length});
    if (IsGreeting(*header)) {
      known.greetings.push_back(
          {offset,
           {formats::JamDay(header->date_written), header->Subfield(formats::kSubfieldReceiverName),
            header->Subfield(formats::kSubfieldSenderName)}});
    }
    at += formats::kJamHeaderFixedBytes + header->subfield_len;
  }
  known.end += at;
}

std::vector<formats::JamIndexRecord> ReadIndex(dos::File& file, uint64_t size) {
  const std::string bytes =
      ReadBytes(file, 0, size / formats::kJamIndexBytes * formats::kJamIndexBytes);
  std::vector<formats::JamIndexRecord> records;
  for (size_t at = 0; at < bytes.size(); at += formats::kJamIndexBytes) {
    records.push_back(formats::DecodeJamIndex(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
  }
  return records;
}

std::string EncodedIndex(const formats::JamIndexRecord& record) {
  std::string bytes(formats::kJamIndexBytes, '\0');
  formats::EncodeJamIndex(record, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

std::string EncodedCounters(const formats::JamFixedHeader& fixed) {
  return formats::EncodeJamFixedHeader(fixed).substr(kCountersOffset, kCountersBytes);
}

void WriteExactly(dos::File& file, uint64_t position, std::string_view bytes) {
  size_t done = 0;
  dos::OrFail(file.WriteAt(static_cast<int64_t>(position), bytes.data(), bytes.size(), &done),
              "write", file.name());
}

// Whether the area is still the one the last posting of the run left (known.look): the fixed
// header just read under the lock is byte for byte the one remembered, and each file a posting
// writes has the size remembered (as the lock's look at its name found it). Then the headers
// known and the .JDX's records remembered are the ones the files hold, and neither the last
// known header nor the index need be read again. This is sound because every change another
// writer makes that bears on them changes a size or the fixed header: a message, whole or torn,
// appends to the .JHR, and its text and index record to the .JDT and .JDX; a header or an
// index record rewritten in place (a deletion, a renumbering, a message moved) comes with the
// fixed header's ModCounter raised, as every writer of the format raises it at each change, and
// a deletion lowers ActiveMsgs too; a base packed in place starts again with another
// DateCreated or other counters; a base written anew beside the old one and renamed over it is
// another file, which the lock's look gives up, forgetting what was known. A look is only
// remembered when every byte of the .JHR after the fixed header was read into whole headers,
// so that no torn bytes are taken as read. What changes neither (a message marked read, its
// text edited in place, the .JLR) leaves what the repair and the one-greeting check use as it
// was: the headers' numbers, offsets, receivers, deletion marks and text ends, and the index.
// The repair is then handed the very fixed header, sizes, headers and index records the full
// look would read, so it decides as that look would.
bool StillTheLook(const KnownJamHeaders& known, const std::string& fixed_bytes,
                  const OpenBase& base) {
  const std::optional<JamLook>& look = known.look;
  return look && look->fixed_bytes == fixed_bytes &&
         look->header_bytes == static_cast<uint64_t>(base.header.size) &&
         look->text_bytes == static_cast<uint64_t>(base.text.size) &&
         look->index_bytes == static_cast<uint64_t>(base.index.size);
}

// Mends the tail in the order a posting writes, so that a stop during the repair leaves a
// state the next repair recognises; `known` and `fixed` follow what was done.
// The sizes are the ones the lock's look found, and follow what was done. The index is the one
// remembered in known.look when there is one (StillTheLook), read otherwise; when nothing is to
// be mended and the headers known reach the .JHR's end, the area as it stands is remembered.
void RepairTail(OpenBase& base, formats::JamFixedHeader& fixed, const std::string& fixed_bytes,
                KnownJamHeaders& known) {
  JamTail tail;
  tail.fixed = fixed;
  tail.header_bytes = static_cast<uint64_t>(base.header.size);
  tail.whole_end = known.end;
  tail.text_bytes = static_cast<uint64_t>(base.text.size);
  tail.index_bytes = static_cast<uint64_t>(base.index.size);
  tail.headers = known.headers;
  tail.index =
      known.look ? std::move(known.look->index) : ReadIndex(base.index.file, tail.index_bytes);
  known.look.reset();
  const JamRepair repair = PlanJamRepair(tail);
  if (repair.empty()) {
    if (known.end == tail.header_bytes) {
      known.look = JamLook{fixed_bytes, tail.header_bytes, tail.text_bytes, tail.index_bytes,
                           std::move(tail.index)};
    }
    return;
  }
  {
    const dos::StopSignalHold hold;
    if (repair.index_bytes < tail.index_bytes) CutAt(base.index.file, repair.index_bytes);
    if (repair.header_bytes < tail.header_bytes) CutAt(base.header.file, repair.header_bytes);
    uint64_t index_end = repair.index_bytes;
    for (const formats::JamIndexRecord& record : repair.index_added) {
      WriteExactly(base.index.file, index_end, EncodedIndex(record));
      index_end += formats::kJamIndexBytes;
    }
    if (repair.fixed) {
      fixed = *repair.fixed;
      WriteExactly(base.header.file, kCountersOffset, EncodedCounters(fixed));
    }
  }
  // A repair is rare: the sizes are asked again.
  for (BaseFile* file : {&base.header, &base.text, &base.index}) {
    file->size = static_cast<int64_t>(SizeOf(file->file));
  }
  known.headers.resize(repair.headers_kept);
  known.end = std::min(known.end, repair.header_bytes);
  std::erase_if(known.greetings, [&](const auto& greeting) { return greeting.first >= known.end; });

  console::SetForeground(console::kErrorColor);
  for (const std::string& line : repair.done) {
    console::Write("!! Message Base: repaired ");
    console::Write(line);
    console::LineEnd();
  }
  console::SetForeground(kNoticeColor);
}

formats::JamMessageHeader BuildHeader(const JamTarget& target, const JamGreetingText& greeting,
                                      std::string_view display_name, uint32_t now, uint32_t number,
                                      uint32_t text_offset) {
  formats::JamMessageHeader header;
  header.msgid_crc = greeting.msgid.empty() ? formats::kJamNone : formats::JamCrc(greeting.msgid);
  header.date_written = now;
  header.message_number = number;
  header.attribute = kPrivateLocal;
  header.offset = text_offset;
  header.text_length = static_cast<uint32_t>(greeting.text.size());
  // In the order the board program writes a local message.
  header.subfields = {{formats::kSubfieldReceiverName, 0, CutToName(display_name)},
                      {formats::kSubfieldSubject, 0, std::string(kGreetingSubject)},
                      {formats::kSubfieldSenderName, 0, CutToName(target.sysop_name)}};
  if (!greeting.pid.empty()) header.subfields.push_back({formats::kSubfieldPid, 0, greeting.pid});
  if (!greeting.msgid.empty()) {
    header.subfields.push_back({formats::kSubfieldMsgId, 0, greeting.msgid});
  }
  return header;
}

// The sizes of the files the posting appends to, taken before its first write.
struct SizesBefore {
  uint64_t header = 0, text = 0, index = 0;
};

// The message in the order that lets a stop anywhere be mended: text, header, index record, and
// last the counters that count it. A refused write puts every file back as it was.
// The counters' bytes as they stand are the ones of `fixed`, read under the lock. Returns the
// counters' bytes written and the index record.
std::pair<std::string, formats::JamIndexRecord> WriteMessage(
    OpenBase& base, const formats::JamMessageHeader& header, const JamGreetingText& greeting,
    formats::JamFixedHeader fixed, const SizesBefore& before) {
  PostingGuard guard;
  const auto header_at = static_cast<int64_t>(before.header);
  const auto text_at = static_cast<int64_t>(before.text);
  const auto index_at = static_cast<int64_t>(before.index);
  dos::OrFail(guard.Appends(base.text.file, text_at, text_at), "read", base.text.file.name());
  dos::OrFail(guard.Appends(base.header.file, header_at, header_at), "read",
              base.header.file.name());
  dos::OrFail(guard.Appends(base.index.file, index_at, index_at), "read", base.index.file.name());
  guard.Rewrites(base.header.file, kCountersOffset, EncodedCounters(fixed));
  guard.Write(base.text.file, text_at, greeting.text.data(), greeting.text.size());
  const std::string header_bytes = formats::EncodeJamHeader(header);
  guard.Write(base.header.file, header_at, header_bytes.data(), header_bytes.size());
  const uint32_t receiver_crc = formats::JamCrc(header.Subfield(formats::kSubfieldReceiverName));
  const formats::JamIndexRecord record{receiver_crc, static_cast<uint32_t>(before.header)};
  const std::string index = EncodedIndex(record);
  guard.Write(base.index.file, index_at, index.data(), index.size());
  ++fixed.active_msgs;
  ++fixed.mod_counter;
  std::string counters = EncodedCounters(fixed);
  guard.Write(base.header.file, kCountersOffset, counters.data(), counters.size());
  return {std::move(counters), record};
}

// Why the message does not fit the base's 32-bit fields, or empty.
std::string LimitReason(uint64_t number, const SizesBefore& before, uint64_t header_bytes,
                        uint64_t text_bytes) {
  if (number > kLargestNumber) return "the message number would pass 4294967295";
  if (before.text + text_bytes > kLargestFileBytes) return "the .JDT would pass 4 GiB";
  if (before.header + header_bytes > kLargestFileBytes) return "the .JHR would pass 4 GiB";
  if (before.index + formats::kJamIndexBytes > kLargestFileBytes) {
    return "the .JDX would pass 4 GiB";
  }
  return {};
}

void OpenFiles(OpenBase& base, const BaseNames& names, std::string_view display_name) {
  OpenBaseFile(base.header, names.header, display_name);
  OpenBaseFile(base.text, names.text, display_name);
  OpenBaseFile(base.index, names.index, display_name);
  OpenBaseFile(base.last_read, names.last_read, display_name, HoldFor::kWatching);
}

// The refusal of an area some of whose files are missing; `missing` is not empty.
PostResult RefuseMissing(const std::vector<std::string>& missing) {
  const std::string reason = "the area's file " + missing.front() + " is missing";
  ReportRefusal(reason);
  return Refused(reason, missing.front());
}

}  // namespace

JamGreetingText JamGreetingFromRecords(std::string_view records) {
  std::string text;
  for (size_t at = 0; at + 1 <= records.size(); at += formats::kTextRecordBytes) {
    const std::string_view record = records.substr(at, formats::kTextRecordBytes);
    const size_t length = std::min<size_t>(static_cast<uint8_t>(record[0]), record.size() - 1);
    text.append(record.substr(1, length));
  }
  JamGreetingText greeting;
  const auto take_line = [&text](std::string_view starts, std::string* data) {
    if (text.compare(0, starts.size(), starts) != 0) return;
    const size_t end = text.find('\r');
    if (end == std::string::npos) return;
    *data = text.substr(starts.size(), end - starts.size());
    text.erase(0, end + 1);
  };
  take_line(kPidLine, &greeting.pid);
  take_line(kMsgIdLine, &greeting.msgid);
  const size_t last = text.find_last_not_of(' ');
  text.resize(last == std::string::npos ? 0 : last + 1);
  greeting.text = std::move(text);
  return greeting;
}

JamGreetingText ReadJamGreetingText() {
  std::string records;
  dos::OrFail(ReadGreetingRecords(&records), "open", kGreetingWorkFile);
  return JamGreetingFromRecords(records);
}

PostResult PostJamGreeting(const JamTarget& target, const JamGreetingText& greeting,
                           KnownJamHeaders& known, std::string_view display_name) {
  const BaseNames names(target.base_path);
  OpenBase& base = known.files;
  const std::array<BaseFile*, 4> held = base.Held();
  const bool was_held = base.header.file.is_open();
  if (!was_held) {
    bool all_missing = false;
    const std::vector<std::string> missing = MissingFiles(names, &all_missing);
    if (all_missing) {
      CreateEmptyBase(names);
    } else if (!missing.empty()) {
      return RefuseMissing(missing);
    }
  }

  // The lock comes first and the files after it, so that the files read and written are the
  // ones under the lock, also when another program replaced them while this run waited.
  const BaseLockPlace lock_place{names.header, kLockOffset, kLockLength, ""};
  dos::FileLock lock;
  bool taken = false;
  bool lock_by_name = !was_held;
  if (was_held) {
    const int error = TakeBaseLock(lock_place, target.lock_wait_milliseconds, lock, held, &taken);
    if (error == kFileNotFound) {
      // The held files were given up and the .JHR is gone: the area is looked at as at a first
      // posting, made anew when all four of its files are gone.
      ForgetHeaders(known);
      bool all_missing = false;
      const std::vector<std::string> missing = MissingFiles(names, &all_missing);
      if (!all_missing) return RefuseMissing(missing);
      CreateEmptyBase(names);
      lock_by_name = true;
    } else if (error != 0) {
      ShowGreetingName(">> Writing Birthday Greeting to: ", display_name);
      dos::OrFail(error, "open", lock_place.lock_file);
    }
  }
  if (lock_by_name) {
    taken = LockForGreeting(lock_place, target.lock_wait_milliseconds, display_name, lock, held);
  }
  if (!taken) return {PostOutcome::kRefused, Problem{kBaseStayedLocked, names.header}};
  if (!base.header.file.is_open()) {
    if (was_held) {
      // The held files were given up: another program put a new area in place of the one they
      // were, or removed a file. It is looked at again as at a first posting, and its headers
      // are read from the start.
      ForgetHeaders(known);
      bool all_missing = false;
      if (const std::vector<std::string> missing = MissingFiles(names, &all_missing);
          !missing.empty()) {
        lock.Release();
        return RefuseMissing(missing);
      }
    }
    OpenFiles(base, names, display_name);
  }
  const auto header_size = static_cast<uint64_t>(base.header.size);
  std::optional<formats::JamFixedHeader> fixed;
  std::string fixed_bytes;
  if (header_size >= formats::kJamFixedHeaderBytes) {
    fixed_bytes = ReadBytes(base.header.file, 0, formats::kJamFixedHeaderBytes);
    fixed = formats::DecodeJamFixedHeader(fixed_bytes);
  }
  if (!fixed) {
    lock.Release();
    CloseJamBase(known);
    const std::string reason = names.header + " has no JAM fixed header";
    ReportRefusal(reason);
    return Refused(reason, names.header);
  }

  if (!StillTheLook(known, fixed_bytes, base)) {
    known.look.reset();
    CatchUp(base.header.file, *fixed, header_size, known);
  }
  RepairTail(base, *fixed, fixed_bytes, known);
  known.mod_counter = fixed->mod_counter;

  const dos::DateTime now = dos::Now();
  const uint32_t written = formats::JamTime(now.year, now.month, now.day, now.hour, now.minute);
  const KnownJamGreeting wanted{formats::JamDay(written), CutToName(display_name),
                                CutToName(target.sysop_name)};
  if (std::any_of(known.greetings.begin(), known.greetings.end(),
                  [&](const auto& found) { return found.second == wanted; })) {
    ShowGreetingName(">> Already greeted today: ", display_name);
    lock.Release();
    return {PostOutcome::kAlreadyGreeted, std::nullopt};
  }
  ShowGreetingName(">> Writing Birthday Greeting to: ", display_name);

  const SizesBefore before{static_cast<uint64_t>(base.header.size),
                           static_cast<uint64_t>(base.text.size),
                           static_cast<uint64_t>(base.index.size)};
  const uint64_t number = uint64_t{fixed->base_msg_num} + before.index / formats::kJamIndexBytes;
  const formats::JamMessageHeader header =
      BuildHeader(target, greeting, display_name, written, static_cast<uint32_t>(number),
                  static_cast<uint32_t>(before.text));
  const std::string header_bytes = formats::EncodeJamHeader(header);
  if (const std::string reason =
          LimitReason(number, before, header_bytes.size(), greeting.text.size());
      !reason.empty()) {
    lock.Release();
    CloseJamBase(known);
    ReportRefusal(reason);
    return Refused(reason, target.base_path);
  }
  const auto [counters, record] = WriteMessage(base, header, greeting, *fixed, before);
  lock.Release();
  known.mod_counter = fixed->mod_counter + 1;  // raised by the posting's counters

  known.headers.push_back({before.header, header.message_number, record.receiver_crc, false,
                           uint64_t{header.offset} + header.text_length});
  known.greetings.push_back({before.header, wanted});
  known.end = before.header + header_bytes.size();
  // The area as this posting left it: what it wrote, added to what it found.
  if (known.look) {
    known.look->fixed_bytes.replace(kCountersOffset, kCountersBytes, counters);
    known.look->header_bytes = known.end;
    known.look->text_bytes = before.text + greeting.text.size();
    known.look->index_bytes = before.index + formats::kJamIndexBytes;
    known.look->index.push_back(record);
  }
  return {};
}

void CloseJamBase(KnownJamHeaders& known) {
  known.look.reset();
  CloseBaseFiles(known.files.Held());
}

}  // namespace lister
