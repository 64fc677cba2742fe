// A power loss during a run of greetings, and the next run.
//
// A consistent base built from the input gets a run of 1 to 3 greetings, flushed only at the
// run's end. Then the power goes: each record file keeps any of its states during the run, or a
// byte prefix of the next one (the files only grow during such a run, so any length from its
// size before the run to its size after), and MSGINFO.BBS any of its states from before the
// run to after its last posting (it is rewritten whole in its first sector). Then a run posts
// to the same users again: the base must pass the check, every earlier record be as it was,
// and every user have exactly one greeting, unless the base is full.
#include <string>
#include <vector>

#include "formats/hudson.h"
#include "formats/hudson_check.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/hudson_fuzz_base.h"
#include "lister/greetings/hudson_post.h"

namespace {

const char* const kUsers[] = {fuzz::kFuzzUser, "Fuzz User Two", "Fuzz User Three"};

// A run's postings to the first `users` users; false when one was refused (the base is full).
bool PostToAll(const lister::PostingTarget& target, int users, std::vector<std::string>* infos) {
  lister::KnownHeaders known;
  bool all = true;
  for (int u = 0; u < users; ++u) {
    try {
      if (lister::PostGreeting(target, known, kUsers[u]).outcome == lister::PostOutcome::kRefused) {
        all = false;
      }
    } catch (const fuzz::RunStopped&) {
      fuzz::Require(false, "a posting ends normally");
    }
    if (infos != nullptr) infos->push_back(fuzz::ReadBase().info);
  }
  return all;
}

std::string KeptPrefix(const std::string& before, const std::string& after, uint16_t choice) {
  const size_t added = after.size() - before.size();
  return after.substr(0, before.size() + choice % (added + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterWorkDirectory();
  fuzz::StartInput();
  const lister::PostingTarget target = fuzz::MakeTarget();
  fuzz::Input in{data, size};
  const int users = 1 + in.Byte() % 3;
  const formats::HudsonBaseFiles before = fuzz::BuildBase(in);
  fuzz::Require(!formats::CheckHudsonBase(before), "the built base is consistent");
  fuzz::WriteBase(before);

  std::vector<std::string> infos = {before.info};
  const bool room = PostToAll(target, users, &infos);
  const formats::HudsonBaseFiles run = fuzz::ReadBase();
  fuzz::Require(!formats::CheckHudsonBase(run), "the run leaves the base consistent");

  formats::HudsonBaseFiles kept;
  kept.text = KeptPrefix(before.text, run.text, in.Word());
  kept.headers = KeptPrefix(before.headers, run.headers, in.Word());
  kept.index = KeptPrefix(before.index, run.index, in.Word());
  kept.to_index = KeptPrefix(before.to_index, run.to_index, in.Word());
  kept.info = infos[in.Byte() % infos.size()];
  fuzz::WriteBase(kept);

  fuzz::StartInput();
  const bool room_again = PostToAll(target, users, nullptr);
  const formats::HudsonBaseFiles after = fuzz::ReadBase();
  fuzz::RequireConsistentAndOldRecordsKept(before, after);
  for (int u = 0; u < users; ++u) {
    const int greetings = fuzz::GreetingsTo(after.headers, kUsers[u]);
    if (room && room_again) {
      fuzz::Require(greetings == 1, "every user is greeted exactly once");
    } else {
      fuzz::Require(greetings <= 1, "no user is greeted twice");
    }
  }
  return 0;
}
