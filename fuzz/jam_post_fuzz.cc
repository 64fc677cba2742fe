// Posting greetings into JAM message bases, stopped part way or cut by a power loss, and the
// run after it.
//
// The first input byte chooses the kind of base. Even: arbitrary .JHR, .JDT and .JDX files,
// split from the input (three 16-bit sizes, then the contents one after another); the posting
// must end cleanly, and a base that was consistent stays so. Odd: a consistent base built from
// the input, then a run of one to three greetings that either meets a disk that fills after N
// bytes (every file must then be as it was) or is cut by a power loss that kept any prefix of
// each file's appends and the counters of any moment of the run; then a run greets the same
// users again, after which the base must be consistent, the old messages as they were, and
// every user greeted exactly once.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dos/file.h"
#include "formats/jam.h"
#include "formats/jam_check.h"
#include "fuzz/fuzz_support.h"
#include "lister/greetings/greeting_text.h"
#include "lister/greetings/jam_post.h"

namespace {

const char* const kFiles[] = {"jam/area.jhr", "jam/area.jdt", "jam/area.jdx"};
const char* const kUsers[] = {"Fuzz User", "Second User", "Third User"};
constexpr char kSysop[] = "Fuzz Sysop";
constexpr char kSubject[] = "Happy Birthday Greeting!";
constexpr size_t kCountersBytes = 24;  // the fixed header's fields before its reserved bytes

// The day the fuzz targets' clock stands at, 1994-03-09 07:03, as the base stores it.
uint32_t Today() { return formats::JamTime(1994, 3, 9, 7, 3); }

const lister::JamGreetingText& GreetingOnce() {
  static const lister::JamGreetingText greeting = [] {
    const std::string text = "Many happy returns!\r\nFrom all of us.\r\n";
    fuzz::WriteFile("greet.txt", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    static_cast<void>(lister::PrepareGreetingText("GREET.TXT"));
    return lister::ReadJamGreetingText();
  }();
  return greeting;
}

using fuzz::Input;

formats::JamBaseFiles ReadBase() {
  return {fuzz::ReadFile(kFiles[0]), fuzz::ReadFile(kFiles[1]), fuzz::ReadFile(kFiles[2])};
}

void WriteBase(const formats::JamBaseFiles& base) {
  const std::string* files[] = {&base.headers, &base.text, &base.index};
  for (int i = 0; i < 3; ++i) {
    fuzz::WriteFile(kFiles[i], reinterpret_cast<const uint8_t*>(files[i]->data()),
                    files[i]->size());
  }
  fuzz::WriteFile("jam/area.jlr", nullptr, 0);
}

// A consistent base of up to 15 messages from BaseMsgNum on, some deleted, some of them
// greetings to the users on other days, some to others, perhaps with text of no message.
formats::JamBaseFiles BuildBase(Input& in) {
  formats::JamFixedHeader fixed;
  fixed.base_msg_num = std::max<uint32_t>(1, in.Word());
  fixed.mod_counter = in.Word();
  const int messages = in.Byte() % 16;
  formats::JamBaseFiles base;
  std::string headers;
  for (int k = 0; k < messages; ++k) {
    const uint8_t kind = in.Byte();
    formats::JamMessageHeader header;
    header.message_number = fixed.base_msg_num + static_cast<uint32_t>(k);
    header.date_written = (kind & 0x20) ? Today() - 86400 : Today() + 60;
    header.attribute =
        formats::kJamAttributeLocal | ((kind & 0x80) ? formats::kJamAttributeDeleted : 0);
    const std::string to = (kind & 0x40) ? "Someone Else" : kUsers[kind % 3];
    const std::string text(kind & 0x0F, 't');
    header.offset = static_cast<uint32_t>(base.text.size());
    header.text_length = static_cast<uint32_t>(text.size());
    header.subfields = {{formats::kSubfieldReceiverName, 0, to},
                        {formats::kSubfieldSubject, 0, (kind & 0x20) ? kSubject : "Hello"},
                        {formats::kSubfieldSenderName, 0, kSysop}};
    const auto at = static_cast<uint32_t>(formats::kJamFixedHeaderBytes + headers.size());
    headers += formats::EncodeJamHeader(header);
    base.text += text;
    std::string index(formats::kJamIndexBytes, '\0');
    formats::JamIndexRecord record{formats::JamCrc(to), at};
    if ((kind & 0x80) != 0) record = {};
    formats::EncodeJamIndex(record, reinterpret_cast<uint8_t*>(index.data()));
    base.index += index;
    if ((kind & 0x80) == 0) ++fixed.active_msgs;
  }
  base.text += std::string(in.Byte() % 4, 'o');
  base.headers = formats::EncodeJamFixedHeader(fixed) + headers;
  return base;
}

struct Outcome {
  bool stopped = false;
  int refused = 0;
};

// One run: each user greeted in turn, as the session does, until a refusal.
Outcome RunGreetings(int users, int64_t write_limit) {
  lister::JamTarget target;
  target.base_path = "JAM\\AREA";
  target.sysop_name = kSysop;
  target.lock_wait_milliseconds = 0;
  lister::KnownJamHeaders known;
  Outcome outcome;
  dos::SetWriteLimitForTesting(write_limit);
  try {
    for (int u = 0; u < users; ++u) {
      if (lister::PostJamGreeting(target, GreetingOnce(), known, kUsers[u]).outcome ==
          lister::PostOutcome::kRefused) {
        ++outcome.refused;
        break;
      }
    }
  } catch (const fuzz::RunStopped&) {
    outcome.stopped = true;
  }
  dos::SetWriteLimitForTesting(-1);
  return outcome;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Live greetings of today to each user, found through the index.
std::map<std::string, int> Greeted(const formats::JamBaseFiles& base) {
  std::map<std::string, int> greeted;
  for (size_t at = 0; at + formats::kJamIndexBytes <= base.index.size();
       at += formats::kJamIndexBytes) {
    const formats::JamIndexRecord record =
        formats::DecodeJamIndex(reinterpret_cast<const uint8_t*>(base.index.data()) + at);
    if (record.empty() || record.header_offset >= base.headers.size()) continue;
    const auto header =
        formats::DecodeJamHeader(std::string_view(base.headers).substr(record.header_offset));
    if (!header || header->deleted() || header->Subfield(formats::kSubfieldSubject) != kSubject ||
        formats::JamDay(header->date_written) != formats::JamDay(Today())) {
      continue;
    }
    ++greeted[header->Subfield(formats::kSubfieldReceiverName)];
  }
  return greeted;
}

void StoppedThenNext(Input& in) {
  const formats::JamBaseFiles before = BuildBase(in);
  fuzz::Require(!formats::CheckJamBase(before), "the built base is consistent");
  const std::map<std::string, int> greeted_before = Greeted(before);
  WriteBase(before);
  const int users = 1 + in.Byte() % 3;
  const uint8_t how = in.Byte();
  if (how & 1) {
    // A power loss: each file keeps any prefix of what the run appended, and the fixed header
    // the counters of the run's start or of after any of its postings.
    std::vector<std::string> counters = {before.headers.substr(0, kCountersBytes)};
    for (int u = 1; u <= users; ++u) {
      WriteBase(before);
      RunGreetings(u, -1);
      counters.push_back(ReadBase().headers.substr(0, kCountersBytes));
    }
    const formats::JamBaseFiles posted = ReadBase();
    formats::JamBaseFiles kept;
    const auto prefix = [&in](const std::string& old, const std::string& now) {
      return now.substr(0, old.size() + in.Word() % (now.size() - old.size() + 1));
    };
    kept.headers = prefix(before.headers, posted.headers);
    kept.text = prefix(before.text, posted.text);
    kept.index = prefix(before.index, posted.index);
    kept.headers.replace(0, kCountersBytes, counters[in.Byte() % counters.size()]);
    WriteBase(kept);
  } else {
    const Outcome stopped = RunGreetings(users, in.Word() % 2048);
    if (stopped.stopped) {
      const formats::JamBaseFiles now = ReadBase();
      // Postings before the stopped one may be whole; the stopped one left nothing.
      fuzz::Require(!formats::CheckJamBase(now), "a refused write leaves the base consistent");
    }
  }

  const Outcome next = RunGreetings(users, -1);
  fuzz::Require(!next.stopped, "the next run ends normally");
  const formats::JamBaseFiles after = ReadBase();
  if (auto fault = formats::CheckJamBase(after)) std::fprintf(stderr, "%s\n", fault->c_str());
  fuzz::Require(!formats::CheckJamBase(after), "the base is consistent after the next run");
  fuzz::Require(after.headers.compare(kCountersBytes, before.headers.size() - kCountersBytes,
                                      before.headers, kCountersBytes) == 0,
                "the old headers stay");
  fuzz::Require(StartsWith(after.text, before.text), "the old texts stay");
  fuzz::Require(StartsWith(after.index, before.index), "the old index records stay");
  if (next.refused > 0) return;
  const std::map<std::string, int> greeted = Greeted(after);
  for (int u = 0; u < users; ++u) {
    const auto found = greeted.find(kUsers[u]);
    const int count = found == greeted.end() ? 0 : found->second;
    const auto old = greeted_before.find(kUsers[u]);
    fuzz::Require(count == (old == greeted_before.end() ? 1 : old->second),
                  "every user is greeted exactly once");
  }
}

void ArbitraryFiles(Input& in) {
  size_t sizes[3];
  for (size_t& size : sizes) size = in.Word();
  formats::JamBaseFiles base;
  std::string* files[] = {&base.headers, &base.text, &base.index};
  for (int i = 0; i < 3; ++i) {
    const size_t take = std::min(sizes[i], in.size - std::min(in.at, in.size));
    files[i]->assign(reinterpret_cast<const char*>(in.data + in.at), take);
    in.at += take;
  }
  WriteBase(base);
  const bool consistent = !formats::CheckJamBase(base);
  const Outcome outcome = RunGreetings(1 + in.Byte() % 3, -1);
  if (consistent && !outcome.stopped) {
    fuzz::Require(!formats::CheckJamBase(ReadBase()), "a consistent base stays consistent");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterWorkDirectory();
  fuzz::StartInput();
  GreetingOnce();
  mkdir("jam", 0755);
  Input in{data, size};
  if (in.Byte() & 1) {
    StoppedThenNext(in);
  } else {
    ArbitraryFiles(in);
  }
  return 0;
}
