// Posting greetings into message bases, refused part way, and the next posting after it.
//
// The first input byte chooses the kind of base. Even: arbitrary files, split from the input
// (five 16-bit sizes, then the contents one after another); the posting must end cleanly, and
// a base that was consistent stays so. Odd: a consistent base built from the input and a
// posting refused by a disk that fills after N bytes: the base must be byte for byte as it was;
// then the next posting, after which the base must be consistent, the old records as they were,
// and the user greeted exactly once unless the base is full. (What a power loss leaves is the
// power-loss target's.)
#include <algorithm>
#include <string>

#include "dos/file.h"
#include "formats/hudson.h"
#include "formats/hudson_check.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/hudson_fuzz_base.h"
#include "lister/greetings/hudson_post.h"

namespace {

using fuzz::Input;

lister::PostOutcome PostOnce(const lister::PostingTarget& target, int64_t write_limit,
                             bool* stopped) {
  lister::KnownHeaders known;
  lister::PostOutcome outcome = lister::PostOutcome::kRefused;
  dos::SetWriteLimitForTesting(write_limit);
  try {
    outcome = lister::PostGreeting(target, known, fuzz::kFuzzUser).outcome;
  } catch (const fuzz::RunStopped&) {
    *stopped = true;
  }
  dos::SetWriteLimitForTesting(-1);
  return outcome;
}

bool SameBase(const formats::HudsonBaseFiles& a, const formats::HudsonBaseFiles& b) {
  return a.text == b.text && a.headers == b.headers && a.index == b.index &&
         a.to_index == b.to_index && a.info == b.info;
}

void RefusedThenNext(Input& in, const lister::PostingTarget& target) {
  const formats::HudsonBaseFiles before = fuzz::BuildBase(in);
  fuzz::Require(!formats::CheckHudsonBase(before), "the built base is consistent");
  fuzz::WriteBase(before);
  // The new space a posting takes; the information record is rewritten in place.
  const int64_t appended = int64_t{target.block_count} * formats::kTextRecordBytes +
                           formats::kHeaderBytes + formats::kIndexBytes + formats::kToIndexBytes;
  bool stopped = false;
  PostOnce(target, in.Word() % (appended + 1), &stopped);
  if (stopped) fuzz::Require(SameBase(fuzz::ReadBase(), before), "a refused posting is undone");

  stopped = false;
  const lister::PostOutcome next = PostOnce(target, -1, &stopped);
  fuzz::Require(!stopped, "the next posting ends normally");
  const formats::HudsonBaseFiles after = fuzz::ReadBase();
  fuzz::RequireConsistentAndOldRecordsKept(before, after);
  const int greetings = fuzz::GreetingsTo(after.headers, fuzz::kFuzzUser, before.headers.size());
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
  fuzz::WriteBase(base);
  const bool consistent = !formats::CheckHudsonBase(base);
  bool stopped = false;
  PostOnce(target, -1, &stopped);
  if (consistent && !stopped) {
    fuzz::Require(!formats::CheckHudsonBase(fuzz::ReadBase()),
                  "a consistent base stays consistent");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterWorkDirectory();
  fuzz::StartInput();
  const lister::PostingTarget target = fuzz::MakeTarget();
  Input in{data, size};
  if (in.Byte() & 1) {
    RefusedThenNext(in, target);
  } else {
    ArbitraryFiles(in, target);
  }
  return 0;
}
