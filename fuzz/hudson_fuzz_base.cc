/*
 * Builds, stores and judges Hudson bases for the fuzz targets. BuildBase turns input bytes into
 * five matching files in memory, WriteBase and ReadBase move them to and from the work directory,
 * and the last functions compare a base before and after posting. The work directory must be
 * entered first, and MakeTarget called before WriteBase, since it creates "msg".
 */
#include "fuzz/hudson_fuzz_base.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "formats/hudson.h"
#include "fuzz/fuzz_support.h"
#include "lister/greetings/greeting_text.h"

namespace fuzz {
namespace {

// The order is shared with the initializer in ReadBase and the pointer array in WriteBase; change
// all three together, or contents land in the wrong file.
const char* const kBaseFiles[] = {"msg/msgtxt.bbs", "msg/msghdr.bbs", "msg/msgidx.bbs",
                                  "msg/msgtoidx.bbs", "msg/msginfo.bbs"};

// `encode` gets a zeroed buffer of exactly N bytes and must not write past it.
template <size_t N>
std::string Encoded(const auto& encode) {
  std::string bytes(N, '\0');
  encode(reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

// The greeting text is the same for every input: made once per process.
uint16_t PrepareGreetingOnce() {
  // The static initializer runs on the first call only; later inputs reuse the count and the work
  // file already made.
  static const uint16_t block_count = [] {
    const std::string greeting = "Many happy returns!\r\nFrom all of us.\r\n";
    WriteFile("greet.txt", reinterpret_cast<const uint8_t*>(greeting.data()), greeting.size());
    return lister::PrepareGreetingText("GREET.TXT").block_count;
  }();
  return block_count;
}

}  // namespace

formats::HudsonBaseFiles ReadBase() {
  return {ReadFile(kBaseFiles[0]), ReadFile(kBaseFiles[1]), ReadFile(kBaseFiles[2]),
          ReadFile(kBaseFiles[3]), ReadFile(kBaseFiles[4])};
}

void WriteBase(const formats::HudsonBaseFiles& base) {
  const std::string* files[] = {&base.text, &base.headers, &base.index, &base.to_index, &base.info};
  for (int i = 0; i < 5; ++i) {
    WriteFile(kBaseFiles[i], reinterpret_cast<const uint8_t*>(files[i]->data()), files[i]->size());
  }
}

// Each message takes one input byte, `kind`. For example 0xD2 gives board 0xD2 % 4 + 5 = 7, one
// text block (bits 4 and 5), a greeting to someone else (bit 6) and a deleted message (bit 7).
formats::HudsonBaseFiles BuildBase(Input& in) {
  formats::HudsonBaseFiles base;
  formats::InfoRecord info;
  const int messages = in.Byte() % 16;
  uint16_t number = std::max<uint16_t>(1, in.Word());
  info.low = number;
  uint16_t block = 0;
  // Numbering stops short of kDeletedNumber, which in the index marks a deleted message and so
  // cannot be a real number.
  for (int i = 0; i < messages && number < formats::kDeletedNumber; ++i, ++number) {
    const uint8_t kind = in.Byte();
    formats::MessageHeader header;
    header.number = number;
    header.board = static_cast<uint8_t>(kind % 4 + 5);  // boards 5 to 8; greetings go to 7
    header.start_block = block;
    header.block_count = kind >> 4 & 3;
    header.to = (kind & 0x40) ? "Someone Else" : kFuzzUser;
    header.from = kFuzzSysop;
    header.subject = (kind & 0x40) ? "Happy Birthday Greeting!" : "Hello";
    header.date = "03-09-94";
    const bool deleted = (kind & 0x80) != 0;
    if (deleted) header.attributes = formats::kAttributeDeleted;
    for (int r = 0; r < header.block_count; ++r) {
      // A full text record: length byte 255, then 255 characters that differ from block to block.
      // Deleted messages keep their text too, so `block` advances for them as well.
      base.text += std::string(1, '\xff') + std::string(255, static_cast<char>('a' + r));
    }
    block = static_cast<uint16_t>(block + header.block_count);
    base.headers +=
        Encoded<formats::kHeaderBytes>([&](uint8_t* at) { formats::EncodeHeader(header, at); });
    // A deleted message keeps its number in the header; only the index and to-index records carry
    // the deletion marks.
    const uint16_t indexed = deleted ? formats::kDeletedNumber : header.number;
    base.index += Encoded<formats::kIndexBytes>([&](uint8_t* at) {
      formats::EncodeIndex({indexed, header.board}, at);
    });
    const std::string to = deleted ? std::string(formats::kDeletedToName) : header.to;
    base.to_index +=
        Encoded<formats::kToIndexBytes>([&](uint8_t* at) { formats::EncodeToIndex(to, at); });
    // The highest number counts deleted messages, while the totals below count live ones only.
    info.high = header.number;
    if (!deleted) {
      ++info.total;
      ++info.BoardCount(header.board);
    }
  }
  base.text += std::string(256 * (in.Byte() % 3), 'o');  // text of no message
  // With no messages the range is empty: high is one below low, for instance low 1 and high 0.
  if (messages == 0) info.high = static_cast<uint16_t>(number - 1);
  base.info = Encoded<formats::kInfoBytes>([&](uint8_t* at) { formats::EncodeInfo(info, at); });
  return base;
}

// `from` must fall on a header boundary. An incomplete header at the end is ignored, and the
// deleted attribute and the date are not looked at.
int GreetingsTo(const std::string& headers, const std::string& to, size_t from) {
  int count = 0;
  for (size_t at = from; at + formats::kHeaderBytes <= headers.size();
       at += formats::kHeaderBytes) {
    const formats::MessageHeader header =
        formats::DecodeHeader(reinterpret_cast<const uint8_t*>(headers.data()) + at);
    if (header.to == to && header.subject == "Happy Birthday Greeting!") ++count;
  }
  return count;
}

void RequireConsistentAndOldRecordsKept(const formats::HudsonBaseFiles& before,
                                        const formats::HudsonBaseFiles& after) {
  const std::optional<std::string> fault = formats::CheckHudsonBase(after);
  if (fault) std::fprintf(stderr, "%s\n", fault->c_str());
  Require(!fault, "the base is consistent");
  const auto starts_with = [](const std::string& text, const std::string& prefix) {
    // compare stops at the end of `text`, so a file shorter than before counts as changed. The
    // information file is left out below because a posting rewrites it.
    return text.compare(0, prefix.size(), prefix) == 0;
  };
  Require(starts_with(after.headers, before.headers), "the old headers stay");
  Require(starts_with(after.index, before.index), "the old index records stay");
  Require(starts_with(after.to_index, before.to_index), "the old to-index records stay");
  Require(starts_with(after.text, before.text), "the old text stays");
}

lister::PostingTarget MakeTarget() {
  lister::PostingTarget target;
  target.message_dir = "MSG\\";
  target.sysop_name = kFuzzSysop;
  target.board = 7;
  target.block_count = PrepareGreetingOnce();
  target.lock_wait_milliseconds = 0;
  // From the second input on the directory exists and mkdir fails, which is harmless, so its
  // result is ignored.
  mkdir("msg", 0755);
  return target;
}

}  // namespace fuzz
