// Posting greetings into message bases, stopped part way, and the next posting after it.
//
// The first input byte chooses the kind of base. Even: arbitrary files, split from the input
// (five 16-bit sizes, then the contents one after another); the posting must end cleanly, and
// a base that was consistent stays so. Odd: a consistent base built from the input, a posting
// stopped by a disk that fills after N bytes, or a power loss that kept only some of its writes
// (the information record is written after the rest is on disk, so it is kept only with all of
// them); then the next posting, after which the base must be consistent, the old records as
// they were, and the user greeted exactly once unless the base is full.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dos/file.h"
#include "formats/hudson.h"
#include "formats/hudson_check.h"
#include "fuzz/fuzz_support.h"
#include "lister/greetings/greeting_text.h"
#include "lister/greetings/hudson_post.h"

namespace {

const char* const kBaseFiles[] = {"msg/msgtxt.bbs", "msg/msghdr.bbs", "msg/msgidx.bbs",
                                  "msg/msgtoidx.bbs", "msg/msginfo.bbs"};
constexpr char kUser[] = "Fuzz User";
constexpr char kSysop[] = "Fuzz Sysop";

// The greeting text is the same for every input: made once per process.
uint16_t PrepareGreetingOnce() {
  static const uint16_t block_count = [] {
    const std::string greeting = "Many happy returns!\r\nFrom all of us.\r\n";
    fuzz::WriteFile("greet.txt", reinterpret_cast<const uint8_t*>(greeting.data()),
                    greeting.size());
    return lister::PrepareGreetingText("GREET.TXT").block_count;
  }();
  return block_count;
}

// The input read byte by byte; zeros once it runs out.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint16_t Word() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
};

formats::HudsonBaseFiles ReadBase() {
  return {fuzz::ReadFile(kBaseFiles[0]), fuzz::ReadFile(kBaseFiles[1]),
          fuzz::ReadFile(kBaseFiles[2]), fuzz::ReadFile(kBaseFiles[3]),
          fuzz::ReadFile(kBaseFiles[4])};
}

void WriteBase(const formats::HudsonBaseFiles& base) {
  const std::string* files[] = {&base.text, &base.headers, &base.index, &base.to_index, &base.info};
  for (int i = 0; i < 5; ++i) {
    fuzz::WriteFile(kBaseFiles[i], reinterpret_cast<const uint8_t*>(files[i]->data()),
                    files[i]->size());
  }
}

template <size_t N>
std::string Encoded(const auto& encode) {
  std::string bytes(N, '\0');
  encode(reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

// A consistent base of up to 15 messages, numbered on from a number of the input, some deleted,
// perhaps with text records that belong to no message at its end.
formats::HudsonBaseFiles BuildBase(Input& in) {
  formats::HudsonBaseFiles base;
  formats::InfoRecord info;
  const int messages = in.Byte() % 16;
  uint16_t number = std::max<uint16_t>(1, in.Word());
  info.low = number;
  uint16_t block = 0;
  for (int i = 0; i < messages && number < 0xFFFF; ++i, ++number) {
    const uint8_t kind = in.Byte();
    formats::MessageHeader header;
    header.number = number;
    header.board = static_cast<uint8_t>(kind % 4 + 5);  // boards 5 to 8; greetings go to 7
    header.start_block = block;
    header.block_count = kind >> 4 & 3;
    header.to = (kind & 0x40) ? "Someone Else" : kUser;
    header.from = kSysop;
    header.subject = (kind & 0x40) ? "Happy Birthday Greeting!" : "Hello";
    header.date = "03-09-94";
    const bool deleted = (kind & 0x80) != 0;
    if (deleted) header.attributes = formats::kAttributeDeleted;
    for (int r = 0; r < header.block_count; ++r) {
      base.text += std::string(1, '\xff') + std::string(255, static_cast<char>('a' + r));
    }
    block = static_cast<uint16_t>(block + header.block_count);
    base.headers +=
        Encoded<formats::kHeaderBytes>([&](uint8_t* at) { formats::EncodeHeader(header, at); });
    const uint16_t indexed = deleted ? formats::kDeletedNumber : header.number;
    base.index += Encoded<formats::kIndexBytes>([&](uint8_t* at) {
      formats::EncodeIndex({indexed, header.board}, at);
    });
    const std::string to = deleted ? std::string(formats::kDeletedToName) : header.to;
    base.to_index +=
        Encoded<formats::kToIndexBytes>([&](uint8_t* at) { formats::EncodeToIndex(to, at); });
    info.high = header.number;
    if (!deleted) {
      ++info.total;
      ++info.BoardCount(header.board);
    }
  }
  base.text += std::string(256 * (in.Byte() % 3), 'o');  // text of no message
  if (messages == 0) info.high = static_cast<uint16_t>(number - 1);
  base.info = Encoded<formats::kInfoBytes>([&](uint8_t* at) { formats::EncodeInfo(info, at); });
  return base;
}

int GreetingsToTheUser(const std::string& headers, size_t from) {
  int count = 0;
  for (size_t at = from; at + formats::kHeaderBytes <= headers.size();
       at += formats::kHeaderBytes) {
    const formats::MessageHeader header =
        formats::DecodeHeader(reinterpret_cast<const uint8_t*>(headers.data()) + at);
    if (header.to == kUser && header.subject == "Happy Birthday Greeting!") ++count;
  }
  return count;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

lister::PostOutcome PostOnce(const lister::PostingTarget& target, int64_t write_limit,
                             bool* stopped) {
  lister::KnownHeaders known;
  lister::PostOutcome outcome = lister::PostOutcome::kRefused;
  dos::SetWriteLimitForTesting(write_limit);
  try {
    outcome = lister::PostGreeting(target, known, kUser).outcome;
  } catch (const fuzz::RunStopped&) {
    *stopped = true;
  }
  dos::SetWriteLimitForTesting(-1);
  return outcome;
}

void StoppedThenNext(Input& in, const lister::PostingTarget& target) {
  const formats::HudsonBaseFiles before = BuildBase(in);
  fuzz::Require(!formats::CheckHudsonBase(before), "the built base is consistent");
  WriteBase(before);
  const uint8_t how = in.Byte();
  bool stopped = false;
  if (how & 1) {
    // A power loss: the posting's writes to the text, header, index and to-index files each
    // reached the disk or not; MSGINFO.BBS is written after they are on disk.
    PostOnce(target, -1, &stopped);
    const formats::HudsonBaseFiles posted = ReadBase();
    formats::HudsonBaseFiles kept = before;
    if (how & 2) kept.text = posted.text;
    if (how & 4) kept.headers = posted.headers;
    if (how & 8) kept.index = posted.index;
    if (how & 16) kept.to_index = posted.to_index;
    if ((how & 30) == 30 && (how & 32)) kept.info = posted.info;
    WriteBase(kept);
  } else {
    // The information record is rewritten in place, needing no new space, with one write that
    // a stop does not tear: the disk fills before it.
    const int64_t bytes_before_info = int64_t{target.block_count} * formats::kTextRecordBytes +
                                      formats::kHeaderBytes + formats::kIndexBytes +
                                      formats::kToIndexBytes;
    PostOnce(target, in.Word() % (bytes_before_info + 1), &stopped);
  }

  stopped = false;
  const lister::PostOutcome next = PostOnce(target, -1, &stopped);
  fuzz::Require(!stopped, "the next posting ends normally");
  const formats::HudsonBaseFiles after = ReadBase();
  if (auto fault = formats::CheckHudsonBase(after)) std::fprintf(stderr, "%s\n", fault->c_str());
  fuzz::Require(!formats::CheckHudsonBase(after), "the base is consistent after the next posting");
  fuzz::Require(StartsWith(after.headers, before.headers), "the old headers stay");
  fuzz::Require(StartsWith(after.index, before.index), "the old index records stay");
  fuzz::Require(StartsWith(after.to_index, before.to_index), "the old to-index records stay");
  fuzz::Require(StartsWith(after.text, before.text), "the old text stays");
  const int greetings = GreetingsToTheUser(after.headers, before.headers.size());
  if (next == lister::PostOutcome::kRefused) {
    fuzz::Require(greetings == 0, "a full base gets no greeting");
  } else {
    fuzz::Require(greetings == 1, "the user is greeted exactly once");
  }
}

void ArbitraryFiles(Input& in, const lister::PostingTarget& target) {
  size_t sizes[5];
  for (size_t& size : sizes) size = in.Word();
  formats::HudsonBaseFiles base;
  std::string* files[] = {&base.text, &base.headers, &base.index, &base.to_index, &base.info};
  for (int i = 0; i < 5; ++i) {
    const size_t take = std::min(sizes[i], in.size - std::min(in.at, in.size));
    files[i]->assign(reinterpret_cast<const char*>(in.data + in.at), take);
    in.at += take;
  }
  WriteBase(base);
  const bool consistent = !formats::CheckHudsonBase(base);
  bool stopped = false;
  PostOnce(target, -1, &stopped);
  if (consistent && !stopped) {
    fuzz::Require(!formats::CheckHudsonBase(ReadBase()), "a consistent base stays consistent");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterWorkDirectory();
  fuzz::StartInput();
  lister::PostingTarget target;
  target.message_dir = "MSG\\";
  target.sysop_name = kSysop;
  target.board = 7;
  target.block_count = PrepareGreetingOnce();
  target.lock_wait_milliseconds = 0;
  mkdir("msg", 0755);
  Input in{data, size};
  if (in.Byte() & 1) {
    StoppedThenNext(in, target);
  } else {
    ArbitraryFiles(in, target);
  }
  return 0;
}
