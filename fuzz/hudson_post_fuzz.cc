// Posting a greeting into arbitrary message base files. The input is split into the five
// files of the base: five 16-bit sizes first, then the contents one after another.
#include <sys/stat.h>

#include <string>

#include "fuzz/fuzz_support.h"
#include "lister/greetings/greeting_text.h"
#include "lister/greetings/hudson_post.h"

namespace {

const char* const kBaseFiles[] = {"msg/msgtxt.bbs", "msg/msghdr.bbs", "msg/msgidx.bbs",
                                  "msg/msgtoidx.bbs", "msg/msginfo.bbs"};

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterWorkDirectory();
  fuzz::StartInput();
  const uint16_t block_count = PrepareGreetingOnce();
  mkdir("msg", 0755);
  size_t at = 10;
  if (size < at) return 0;
  for (int file = 0; file < 5; ++file) {
    size_t wanted = static_cast<size_t>(data[2 * file] | (data[2 * file + 1] << 8));
    size_t take = std::min(wanted, size - at);
    fuzz::WriteFile(kBaseFiles[file], data + at, take);
    at += take;
  }
  lister::PostingTarget target;
  target.message_dir = "MSG\\";
  target.sysop_name = "Fuzz Sysop";
  target.board = static_cast<uint8_t>(size % 256);
  target.block_count = block_count;
  std::string header_before = fuzz::ReadFile(kBaseFiles[1]);
  bool posted = false;
  try {
    if (!lister::CheckGreetingBoard(target.board)) {
      lister::KnownHeaders known;
      posted =
          lister::PostGreeting(target, known, "Fuzz User").outcome == lister::PostOutcome::kPosted;
    }
  } catch (const fuzz::RunStopped&) {
  }
  std::string header_after = fuzz::ReadFile(kBaseFiles[1]);
  if (posted) {
    fuzz::Require(header_after.size() / 187 == header_before.size() / 187 + 1,
                  "a posted greeting adds exactly one header");
  } else {
    fuzz::Require(header_after == header_before, "a refused greeting leaves the headers alone");
  }
  return 0;
}
