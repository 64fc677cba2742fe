// Posting greetings into a JAM message base (an area's .JHR, .JDT, .JDX and .JLR), under the
// base's lock, after mending what a stopped or power-lost posting left at its tail.
#ifndef LISTER_GREETINGS_JAM_POST_H_
#define LISTER_GREETINGS_JAM_POST_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lister/greetings/hudson_post.h"
#include "lister/greetings/jam_repair.h"
#include "lister/settings/settings.h"

namespace lister {

struct JamTarget {
  std::string base_path;   // a DOS path without extension
  std::string sysop_name;  // the sender, cut to 35
  int64_t lock_wait_milliseconds = int64_t{kDefaultBaseLockWaitSeconds} * 1000;
};

// The greeting as a JAM message carries it, made once per run from "greetemp.bbs": the
// program and message identifiers of its two control lines, and the text after them without
// the blanks that fill its last record.
struct JamGreetingText {
  std::string pid;    // "ZAPEK 2.01"
  std::string msgid;  // "KALVO_INC! 12345"
  std::string text;   // lines ending in CR
};

// The greeting text of the prepared records (256-byte counted strings, as "greetemp.bbs"
// holds them).
JamGreetingText JamGreetingFromRecords(std::string_view records);
// The same, read from "greetemp.bbs"; a read failure ends the run under the failure rule.
JamGreetingText ReadJamGreetingText();

// A greeting found in the base, not deleted: its day (days since 1970 of its local date),
// receiver and sender.
struct KnownJamGreeting {
  uint32_t day = 0;
  std::string to, from;
  auto operator<=>(const KnownJamGreeting&) const = default;
};

// The area's files as the postings of a run hold them (board_lock.h), from the posting that
// opened them under the lock to the end of the run's scan: the three it writes, and the .JLR,
// only watched (it is never read or written) so that the lock's look notices it gone as the
// other three.
struct JamAreaFiles {
  BaseFile header, text, index, last_read;

  // The lock's file first.
  std::array<BaseFile*, 4> Held() { return {&header, &text, &index, &last_read}; }
  // The files a posting writes, in the order it writes them and they are flushed in
  // (FlushFiles): text, headers, index.
  std::vector<dos::File*> InFlushOrder() { return {&text.file, &header.file, &index.file}; }
};

// The area as the last posting under the lock left it, when nothing was mended: the fixed
// header's bytes, the sizes of the files a posting writes, and the .JDX's whole records.
struct JamLook {
  std::string fixed_bytes;
  uint64_t header_bytes = 0, text_bytes = 0, index_bytes = 0;
  std::vector<formats::JamIndexRecord> index;
};

// What the postings of one run keep between them, so that the .JHR is read once per run and
// the area's files are opened once: the whole headers read so far and the greetings among
// them, the files held open, and the area as the last posting left it (none when unknown).
struct KnownJamHeaders {
  uint64_t end = 0;  // where the headers read end; 0 before the first read
  uint32_t date_created = 0;
  // The ModCounter the run's last look or posting left in the fixed header: any other value
  // means another program changed the area since, perhaps in place.
  uint32_t mod_counter = 0;
  std::vector<JamHeaderSummary> headers;
  std::vector<std::pair<uint64_t, KnownJamGreeting>> greetings;  // by header offset
  JamAreaFiles files;
  std::optional<JamLook> look;
};

// Adds one private, local "Happy Birthday Greeting!" message from the sysop to `display_name`,
// unless the base holds one to that name from the sysop written today.
//
// An area whose four files are all missing is made first, empty; some of them missing, or a
// .JHR without its fixed header, is refused with a report and nothing is written. The base's
// lock is taken before anything is read; not had, the posting is refused. The area's files are
// opened under it at the run's first posting and stay open in `known` for its later postings,
// whose lock checks that each is still the file its name leads to (a file gone or replaced:
// they are given up, and the files are looked at and opened again as at the first posting);
// CloseJamBase closes them. The lock is given back at the end of each posting. Under
// it the tail is mended (PlanJamRepair, "!! Message Base: repaired ..."), the headers added
// since `known` was last brought up to date are read, and the message reaches the files in
// this order, each one write at the end of what is whole: the text (.JDT), the header with its
// subfields (.JHR), the index record (.JDX), and last ActiveMsgs and ModCounter in one write in
// the fixed header. The .JLR is never written. A message number past ffffffffH or a file that
// would pass 4 GiB is refused with a report. Signals that end the run wait until the writes are
// done. A write that fails puts each file back as it was before the posting and then ends the
// run under the failure rule; every other file failure ends it at once.
[[nodiscard]] PostResult PostJamGreeting(const JamTarget& target, const JamGreetingText& greeting,
                                         KnownJamHeaders& known, std::string_view display_name);

// Closes the area's files the postings hold in `known`; a file that cannot be closed ends the
// run under the failure rule.
void CloseJamBase(KnownJamHeaders& known);

}  // namespace lister

#endif  // LISTER_GREETINGS_JAM_POST_H_
