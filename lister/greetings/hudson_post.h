// Posting greetings into the board's Hudson message base, under the board's lock, after
// mending what a stopped posting left at the base's tail.
#ifndef LISTER_GREETINGS_HUDSON_POST_H_
#define LISTER_GREETINGS_HUDSON_POST_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dos/file.h"
#include "lister/greetings/base_repair.h"
#include "lister/greetings/board_lock.h"
#include "lister/settings/problem.h"
#include "lister/settings/settings.h"

namespace lister {

// Where and what the greetings of a run post.
struct PostingTarget {
  std::string message_dir;   // normalised: upper case, ends in "\"
  uint8_t board = 0;         // a board of 1 to 200 (CheckGreetingBoard)
  std::string sysop_name;    // the from-name, cut to 35 in the header
  uint16_t block_count = 0;  // text records in "greetemp.bbs"
  // How long to wait for the board's lock: BASE_LOCK_WAIT, whose default Settings holds.
  int64_t lock_wait_milliseconds = 0;
};

// A birthday greeting found in the base, not deleted.
struct KnownGreeting {
  std::string date;  // MM-DD-YY
  std::string to, from;
  uint8_t board = 0;
  auto operator<=>(const KnownGreeting&) const = default;
};

// The greetings' hash, for the one-greeting check's look-up at each posting.
struct KnownGreetingHash {
  size_t operator()(const KnownGreeting& greeting) const {
    const std::hash<std::string> hash;
    size_t value = hash(greeting.to);
    for (const std::string* part : {&greeting.date, &greeting.from}) {
      value = value * 31 + hash(*part);
    }
    return value * 31 + greeting.board;
  }
};

// The base's five files as the postings of a run hold them (board_lock.h), from the posting that
// opened them under the lock to the end of the run's scan.
struct HudsonBaseFiles {
  BaseFile info, text, header, index, to_index;

  // The lock's file first.
  std::array<BaseFile*, 5> Held() { return {&info, &text, &header, &index, &to_index}; }
  // In the order a posting writes them, text first and the information record last: the order
  // they are flushed in (FlushFiles). The greetings flush them once, after the run's last
  // posting: a flush per posting would cost more than the rest of the run, and the repair
  // covers what a power loss leaves of the postings.
  std::vector<dos::File*> InFlushOrder() {
    return {&text.file, &header.file, &index.file, &to_index.file, &info.file};
  }
};

// The base's tail as the last posting under the lock read it or wrote it: the quick look's
// sizes and records, and the information record's bytes as they stood then.
struct RememberedTail {
  std::string info_bytes;
  BaseTail tail;
};

// What the postings of one run keep between them, so that the header file is read once per run
// and the base's files are opened once: the headers read so far and the greetings among them,
// the files held open, the base's tail as the last posting left it, and the greeting's text
// records.
struct KnownHeaders {
  int64_t count = 0;
  uint16_t last_number = 0;  // of the last header read, to notice a base written anew
  std::unordered_set<KnownGreeting, KnownGreetingHash> greetings;
  HudsonBaseFiles files;
  // Empty while the held files have just been opened or the base was mended.
  std::optional<RememberedTail> tail;
  // The records of "greetemp.bbs", read at the run's first posting: the greeting text step
  // writes that file once, before the scan, and nothing changes it while the run goes on.
  std::optional<std::string> text;
};

enum class PostOutcome {
  kPosted,
  kAlreadyGreeted,  // a greeting to the name from the sysop dated today is in the board
  kRefused,         // nothing was written; greetings are off for the rest of the run
};

struct PostResult {
  PostOutcome outcome = PostOutcome::kPosted;
  std::optional<Problem> problem;  // why it was refused, after the report on screen
};

// A greeting board outside 1..200 is reported with an "!! " message and returned as the
// problem; std::nullopt for a board the greetings can go to.
[[nodiscard]] std::optional<Problem> CheckGreetingBoard(int board);

// Adds one private, local "Happy Birthday Greeting!" message from the sysop to `display_name`
// in the target board, unless the board holds one dated today already.
//
// The board's lock is taken first (a write lock on bytes 406 and 407 of MSGINFO.BBS and an
// exclusive flock on it, checked to be on the file the name leads to now), waiting up to the
// target's limit while another program holds it; not had, nothing is posted and the posting is
// refused. Only then are the base's files opened, at the run's first posting; they stay open in
// `known` for the run's later postings, whose lock checks that each is still the file its name
// leads to (or opens them again when another program replaced one), and are closed by
// CloseHudsonBase. The lock is given back at the end of each posting. Under the lock each file's
// size is asked once and the information record is read; the last header, index and to-index
// records are read too unless that record and those sizes are the ones the run's last look or
// posting left (`known.tail`). The base is mended when stopped postings or a power loss left its
// tail torn ("!! Message Base: repaired ..."), and the headers added since `known` was last
// brought up to date are read. The message then reaches the files in this order, each as whole
// records: its text (the greeting's records in one write), header, index record, to-index
// record, and last the information record, every write straight to the file; the stop signals
// wait until the last of them. A number above 65534, text past record 65535 or a count
// already at 65535 is refused with a report. A write the disk refuses puts the base back as it
// was before this posting, then ends the run under the failure rule, as any other file failure.
[[nodiscard]] PostResult PostGreeting(const PostingTarget& target, KnownHeaders& known,
                                      std::string_view display_name);

// Closes the base's files the postings hold in `known`; a file that cannot be closed ends the
// run under the failure rule.
void CloseHudsonBase(KnownHeaders& known);

}  // namespace lister

#endif  // LISTER_GREETINGS_HUDSON_POST_H_
