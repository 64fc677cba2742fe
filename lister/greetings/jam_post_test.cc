/*
 * Posts greetings into JAM areas built as real files in a temporary directory and checks the
 * screen rows and bytes left behind. The fixture fixes the clock and prepares the greeting text,
 * then its helpers write a base, post through one shared `known_`, and read the files back.
 * Because `known_` carries the open files and the headers read from one posting to the next, calls
 * in a row act as one run, and setting it to {} starts another. Other programs, power losses and
 * full disks are played by changing the files between postings or by limiting writes.
 */
#include "lister/greetings/jam_post.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/testing/test_console.h"
#include "dos/clock.h"
#include "dos/file.h"
#include "formats/jam.h"
#include "formats/jam_check.h"
#include "lister/greetings/greeting_text.h"
#include "testutil/failure_capture.h"
#include "testutil/jam_fixture.h"
#include "testutil/lock_holder.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

// Reads four bytes as a little-endian number, so the checks on raw offsets do not go through the
// decoders. Each byte is made unsigned before it is widened, or one of 80H and above would spread
// its sign over the upper bits. `at` + 4 must not pass the end of `bytes`.
uint32_t GetU32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
  return value;
}

// Day 8858 since 1970 is 765331200 seconds; the 180 seconds over it are the three minutes past
// midnight. One minute more is still the same day, and 86400 less is the day before.
constexpr uint32_t kToday = 765331380;  // 1994-04-03 00:03, as the base stores local times

// The members' order matters: `dir_` is made before `chdir_`, which enters it, and on the way out
// the old directory is entered again before the temporary one goes.
class JamPostTest : public ::testing::Test {
 protected:
  JamPostTest() : chdir_(dir_.path()) {
    console::StartTestConsole();
    // The same moment as `kToday`, so the dates the postings write can be compared with it
    // exactly.
    dos::SetClockForTesting(dos::DateTime{1994, 4, 3, 0, 3});
    std::filesystem::create_directory(dir_.Join("base"));
    // The DOS path in capitals leads to the directory made above in small letters; `Host` gives
    // the same files under their host names.
    target_.base_path = "BASE\\AREA";
    target_.sysop_name = "Sam Sysop";
    // With no waiting time a lock held by another refuses the posting at once; the test of the
    // waiting sets its own time.
    target_.lock_wait_milliseconds = 0;
    testutil::WriteFileBytes(dir_.Join("greet.txt"), "Many happy returns!\r\n");
    // The preparation must come before ReadJamGreetingText, which reads the "greetemp.bbs" it
    // leaves in the current directory.
    EXPECT_EQ(PrepareGreetingText("greet.txt").block_count, 1);
    greeting_ = ReadJamGreetingText();
  }
  ~JamPostTest() override {
    // The write limit and the clock outlive the fixture, so both are put back here; a test may end
    // with its limit still set.
    dos::SetWriteLimitForTesting(-1);
    dos::SetClockForTesting(std::nullopt);
  }

  // Passes the one `known_` every time, so what an earlier posting of the test learned or holds
  // open is in play at the next.
  PostResult Post(std::string_view name) {
    return PostJamGreeting(target_, greeting_, known_, name);
  }
  // The failure rule's number when the posting ends the run; 0 when it posts.
  int NumberOfFailedPost(std::string_view name) {
    // Stays -1 when the posting comes back without having posted, which covers both an already
    // greeted user and a refusal. A number from the failure rule takes precedence over it.
    int result = -1;
    auto failure = testutil::CatchRunFailure(
        [&] { result = Post(name).outcome == PostOutcome::kPosted ? 0 : -1; });
    return failure ? failure->error_number : result;
  }

  std::string Host(const char* extension) {
    return dir_.Join(std::string("base/AREA") + extension);
  }
  void WriteBase(const formats::JamBaseFiles& base) {
    testutil::WriteFileBytes(Host(".JHR"), base.headers);
    testutil::WriteFileBytes(Host(".JDT"), base.text);
    testutil::WriteFileBytes(Host(".JDX"), base.index);
    // The postings never write the .JLR, so these bytes must still be there afterwards; a test
    // compares them.
    testutil::WriteFileBytes(Host(".JLR"), "lastread");
  }
  formats::JamBaseFiles ReadBase() {
    return {testutil::ReadFileBytes(Host(".JHR")), testutil::ReadFileBytes(Host(".JDT")),
            testutil::ReadFileBytes(Host(".JDX"))};
  }
  // The messages of the base whose receiver is `to`, by the index.
  std::vector<formats::JamMessageHeader> MessagesTo(const std::string& to) {
    const formats::JamBaseFiles base = ReadBase();
    std::vector<formats::JamMessageHeader> found;
    // A partial record at the end of the index is left out, since the loop stops when fewer than a
    // whole record's bytes remain.
    for (size_t at = 0; at + formats::kJamIndexBytes <= base.index.size();
         at += formats::kJamIndexBytes) {
      const formats::JamIndexRecord record =
          formats::DecodeJamIndex(reinterpret_cast<const uint8_t*>(base.index.data()) + at);
      // An empty record leads to no header, so its offset must not be used in the substr below.
      if (record.empty()) continue;
      auto header =
          formats::DecodeJamHeader(std::string_view(base.headers).substr(record.header_offset));
      // The name must match to the letter, case included. The deleted attribute is not looked at,
      // so a deleted message with a live index record is found too.
      if (header && header->Subfield(formats::kSubfieldReceiverName) == to)
        found.push_back(*header);
    }
    return found;
  }

  // Another writer's message added in place at the area's end, as a board program posts one;
  // `torn`: only its text and half its header, as a stop leaves them.
  void AddOtherWritersMessage(const std::string& to, bool torn) {
    formats::JamBaseFiles base = ReadBase();
    std::optional<formats::JamFixedHeader> fixed = formats::DecodeJamFixedHeader(base.headers);
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on with
    // the files unchanged.
    ASSERT_TRUE(fixed);
    formats::JamMessageHeader header;
    // The number follows from the position in the index: with BaseMsgNum 40 and three records the
    // new message is 43.
    header.message_number =
        fixed->base_msg_num + static_cast<uint32_t>(base.index.size() / formats::kJamIndexBytes);
    header.attribute = formats::kJamAttributeLocal;
    // The text starts where the .JDT ends now, so the offset is taken before the text is appended.
    header.offset = static_cast<uint32_t>(base.text.size());
    const std::string text = "Hello there\r";
    header.text_length = static_cast<uint32_t>(text.size());
    header.subfields = {{formats::kSubfieldReceiverName, 0, to},
                        {formats::kSubfieldSubject, 0, "Hello"},
                        {formats::kSubfieldSenderName, 0, "Some Writer"}};
    const std::string bytes = formats::EncodeJamHeader(header);
    base.text += text;
    if (torn) {
      // The index and the counters stay as they were, so nothing but the surplus bytes in the .JHR
      // and .JDT tells of the message.
      base.headers += bytes.substr(0, bytes.size() / 2);
    } else {
      std::string index(formats::kJamIndexBytes, '\0');
      // The record points to the end of the headers, where the new one will begin, so it is
      // encoded before `bytes` is appended below.
      formats::EncodeJamIndex({formats::JamCrc(to), static_cast<uint32_t>(base.headers.size())},
                              reinterpret_cast<uint8_t*>(index.data()));
      base.index += index;
      base.headers += bytes;
      ++fixed->active_msgs;
      // The raised ModCounter is how a run that remembers the area notices another program's
      // change.
      ++fixed->mod_counter;
      base.headers.replace(0, formats::kJamFixedHeaderBytes, formats::EncodeJamFixedHeader(*fixed));
    }
    testutil::WriteFileBytes(Host(".JHR"), base.headers);
    testutil::WriteFileBytes(Host(".JDT"), base.text);
    testutil::WriteFileBytes(Host(".JDX"), base.index);
  }

  testutil::TempDir dir_;
  testutil::ScopedChdir chdir_;
  JamTarget target_;
  JamGreetingText greeting_;
  KnownJamHeaders known_;
  testutil::FailureCapture failure_capture_;
};

// The two control lines come out as `pid` and `msgid`, and the text keeps just its own lines, each
// ending in CR, without the blanks that filled the last record.
TEST_F(JamPostTest, TheGreetingTextLosesItsControlLinesAndFill) {
  EXPECT_EQ(greeting_.pid, "ZAPEK 2.01");
  EXPECT_EQ(greeting_.msgid, "KALVO_INC! 12345");
  EXPECT_EQ(
      greeting_.text,
      "Many happy returns!\r--- TALVIREN Version 2.01\r* Courtesy of your Sysop and KALVO INC!\r");
}

// No base is written first, so this posting makes all four files; the area starts with both
// counters at 0 and numbers from 1, and one posting brings each counter to 1.
TEST_F(JamPostTest, AnAreaWithoutFilesIsMadeAndGetsTheMessageAsTheBoardWritesOne) {
  ASSERT_EQ(Post("John Smith").outcome, PostOutcome::kPosted);
  EXPECT_EQ(console::ScreenRowTrimmed(1), ">> Writing Birthday Greeting to: [ John Smith ]");

  const formats::JamBaseFiles base = ReadBase();
  EXPECT_EQ(formats::CheckJamBase(base), std::nullopt);
  EXPECT_EQ(testutil::ReadFileBytes(Host(".JLR")), "");
  const auto fixed = formats::DecodeJamFixedHeader(base.headers);
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->date_created, kToday);
  EXPECT_EQ(fixed->mod_counter, 1U);
  EXPECT_EQ(fixed->active_msgs, 1U);
  // All bits set means that the area has no password; in ReplyCRC below it means that the message
  // answers none.
  EXPECT_EQ(fixed->password_crc, 0xFFFFFFFFU);
  EXPECT_EQ(fixed->base_msg_num, 1U);

  // The first message header comes directly after the fixed header of 1024 bytes.
  const auto header = formats::DecodeJamHeader(std::string_view(base.headers).substr(1024));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->message_number, 1U);
  // Local is 1 and private is 4, together 5.
  EXPECT_EQ(header->attribute, 5U);
  EXPECT_EQ(header->date_written, kToday);
  EXPECT_EQ(header->msgid_crc, 0x0224c396U);
  EXPECT_EQ(header->reply_crc, 0xFFFFFFFFU);
  EXPECT_EQ(header->offset, 0U);
  EXPECT_EQ(base.text, greeting_.text);
  const std::vector<formats::JamSubfield> subfields = {
      {formats::kSubfieldReceiverName, 0, "John Smith"},
      {formats::kSubfieldSubject, 0, "Happy Birthday Greeting!"},
      {formats::kSubfieldSenderName, 0, "Sam Sysop"},
      {formats::kSubfieldPid, 0, "ZAPEK 2.01"},
      {formats::kSubfieldMsgId, 0, "KALVO_INC! 12345"}};
  EXPECT_EQ(header->subfields, subfields);
  // The index holds the CRC of the receiver's name in small letters, so a reader finds the message
  // whatever case the name was typed in.
  EXPECT_EQ(GetU32(base.index, 0), formats::JamCrc("john smith"));
  EXPECT_EQ(GetU32(base.index, 4), 1024U);
}

TEST_F(JamPostTest, AppendsAfterOtherWritersMessagesAndNumbersOnFromBaseMsgNum) {
  // Three messages from number 40 take 40, 41 and 42; the deleted one keeps its number, so the two
  // greetings become 43 and 44.
  const formats::JamBaseFiles old =
      testutil::BuildJamBase({{.to = "All"}, {.to = "SysOp", .deleted = true}, {.to = "Ann"}}, 40);
  WriteBase(old);
  // 38 characters, of which the sender's subfield below holds the first 35.
  target_.sysop_name = std::string(35, 's') + "CUT";
  ASSERT_EQ(Post(std::string(35, 'n')).outcome, PostOutcome::kPosted);
  ASSERT_EQ(Post("Bob").outcome, PostOutcome::kPosted);

  const formats::JamBaseFiles base = ReadBase();
  EXPECT_EQ(formats::CheckJamBase(base), std::nullopt);
  // The first 24 bytes hold the counters, which a posting changes; everything after them must stay
  // as the other writers left it.
  EXPECT_EQ(base.headers.substr(24, old.headers.size() - 24), old.headers.substr(24));
  EXPECT_EQ(base.text.substr(0, old.text.size()), old.text);
  EXPECT_EQ(base.index.substr(0, old.index.size()), old.index);
  EXPECT_EQ(GetU32(base.headers, 8), GetU32(old.headers, 8) + 2);  // ModCounter
  // Two of the three old messages are active, since the deleted one is not counted, and two
  // greetings are added.
  EXPECT_EQ(GetU32(base.headers, 12), 4U);                         // ActiveMsgs
  const auto bob = MessagesTo("Bob");
  ASSERT_EQ(bob.size(), 1U);
  EXPECT_EQ(bob[0].message_number, 44U);
  EXPECT_EQ(bob[0].Subfield(formats::kSubfieldSenderName), std::string(35, 's'));
  // Bob's text follows the first greeting's, so it starts one greeting's length past the old end.
  EXPECT_EQ(bob[0].offset, old.text.size() + greeting_.text.size());
  EXPECT_EQ(testutil::ReadFileBytes(Host(".JLR")), "lastread");
}

TEST_F(JamPostTest, OneGreetingPerUserAndDay) {
  // Ann's greeting is a minute later than now but on the same day, so it counts. The other three
  // each miss one condition: Bob's is deleted, Cid's is from the day before, and Dee's has another
  // sender.
  WriteBase(testutil::BuildJamBase({
      {.to = "Ann",
       .from = "Sam Sysop",
       .subject = "Happy Birthday Greeting!",
       .date_written = kToday + 60},
      {.to = "Bob",
       .from = "Sam Sysop",
       .subject = "Happy Birthday Greeting!",
       .date_written = kToday,
       .deleted = true},
      {.to = "Cid",
       .from = "Sam Sysop",
       .subject = "Happy Birthday Greeting!",
       .date_written = kToday - 86400},
      {.to = "Dee",
       .from = "Someone Else",
       .subject = "Happy Birthday Greeting!",
       .date_written = kToday},
  }));
  EXPECT_EQ(Post("Ann").outcome, PostOutcome::kAlreadyGreeted);
  EXPECT_EQ(console::ScreenRowTrimmed(1), ">> Already greeted today: [ Ann ]");
  for (const char* name : {"Bob", "Cid", "Dee"}) {
    EXPECT_EQ(Post(name).outcome, PostOutcome::kPosted) << name;
    // The second posting must find the greeting the first one just wrote, not only those that
    // stood in the base.
    EXPECT_EQ(Post(name).outcome, PostOutcome::kAlreadyGreeted) << name;
  }
  // Another run: the headers are read afresh.
  known_ = {};
  // The base now holds two greetings to Bob, one deleted and one from today; the deleted one must
  // not hide the other.
  EXPECT_EQ(Post("Bob").outcome, PostOutcome::kAlreadyGreeted);
  EXPECT_EQ(formats::CheckJamBase(ReadBase()), std::nullopt);
}

TEST_F(JamPostTest, SomeFilesMissingOrNoFixedHeaderIsRefusedUntouched) {
  // One message with the fixture's default fields; the cases below spoil or remove a file of this
  // good base.
  const formats::JamBaseFiles good = testutil::BuildJamBase({{}});
  const struct {
    const char* name;
    const char* missing;  // extension removed, or nullptr
    std::string headers;
  } cases[] = {
      {"no .JDX", ".JDX", good.headers},
      {"no .JLR", ".JLR", good.headers},
      {"no .JHR", ".JHR", good.headers},
      {"short .JHR", nullptr, good.headers.substr(0, 1000)},
      {"no signature", nullptr, "MAJ" + good.headers.substr(3)},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    console::StartTestConsole();
    WriteBase({one.headers, good.text, good.index});
    if (one.missing) std::filesystem::remove(Host(one.missing));
    // Read after the removal, so that `before` describes the damaged area and the comparison shows
    // it was neither mended nor completed.
    const formats::JamBaseFiles before = ReadBase();
    const PostResult result = Post("Ann");
    EXPECT_EQ(result.outcome, PostOutcome::kRefused);
    ASSERT_TRUE(result.problem);
    EXPECT_EQ(console::ScreenRowTrimmed(2), "!! Birthday Messages will NOT be sent!");
    // The 17 characters are the common beginning; the rest of the report differs from case to
    // case.
    EXPECT_EQ(console::ScreenRowTrimmed(1).substr(0, 17), "!! Message Base: ");
    const formats::JamBaseFiles after = ReadBase();
    EXPECT_EQ(after.headers, before.headers);
    EXPECT_EQ(after.text, before.text);
    EXPECT_EQ(after.index, before.index);
    if (one.missing) {
      // A refused posting must not make the missing file either, which comparing contents alone
      // might not show.
      EXPECT_FALSE(std::filesystem::exists(Host(one.missing)));
    }
  }
}

TEST_F(JamPostTest, NumbersAndFilesPast32BitsAreRefused) {
  const struct {
    const char* name;
    uint32_t base_msg_num;
    uint64_t text_bytes;
    const char* says;
  } cases[] = {
      {"number", 0xFFFFFFFF, 0, "!! Message Base: the message number would pass 4294967295!"},
      {"text file", 1, (uint64_t{1} << 32) - 50, "!! Message Base: the .JDT would pass 4 GiB!"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    console::StartTestConsole();
    known_ = {};
    WriteBase(testutil::BuildJamBase({{}}, one.base_msg_num));
    // The file is made longer without writing its bytes, so the case needs no 4 GiB of data.
    if (one.text_bytes > 0) std::filesystem::resize_file(Host(".JDT"), one.text_bytes);
    const std::string headers = testutil::ReadFileBytes(Host(".JHR"));
    EXPECT_EQ(Post("Ann").outcome, PostOutcome::kRefused);
    EXPECT_EQ(console::ScreenRowTrimmed(2), one.says);
    EXPECT_EQ(testutil::ReadFileBytes(Host(".JHR")), headers);
    EXPECT_EQ(std::filesystem::file_size(Host(".JDX")), formats::kJamIndexBytes);
    // The .JDT of the first case keeps the 12 bytes of its one message; that of the second stays
    // at the size it was given.
    EXPECT_EQ(std::filesystem::file_size(Host(".JDT")), std::max<uint64_t>(one.text_bytes, 12));
  }
}

TEST_F(JamPostTest, ARefusedWriteAtAnyBytePutsTheBaseBack) {
  WriteBase(testutil::BuildJamBase({{.to = "All"}, {.to = "Ann"}}));
  const formats::JamBaseFiles before = ReadBase();
  // Text, header with subfields, index record, counters.
  const int64_t subfields = 5 * 8 + 3 + 24 + 9 + 10 + 16;
  // 86 for the text, 76 + 102 for the header with its subfields, 8 for the index record and 8 for
  // the counters: 280, of which 272 are new space. A limit of 86 lets the text through and stops
  // at the header; one of 264 stops at the index record.
  const int64_t posting_bytes =
      static_cast<int64_t>(greeting_.text.size()) + 76 + subfields + 8 + 8;
  // Every byte of new space the posting needs; the counters' write rewrites eight bytes in
  // place and needs none.
  for (int64_t limit = 0; limit < posting_bytes - 8; ++limit) {
    SCOPED_TRACE(limit);
    // The failed posting ended its run, so the next limit starts as a new one, reading the base
    // afresh.
    known_ = {};
    dos::SetWriteLimitForTesting(limit);
    EXPECT_EQ(NumberOfFailedPost("Bob"), 101);
    dos::SetWriteLimitForTesting(-1);
    const formats::JamBaseFiles after = ReadBase();
    ASSERT_EQ(after.headers, before.headers);
    ASSERT_EQ(after.text, before.text);
    ASSERT_EQ(after.index, before.index);
  }
  known_ = {};
  dos::SetWriteLimitForTesting(posting_bytes);
  EXPECT_EQ(NumberOfFailedPost("Bob"), 0);
  EXPECT_EQ(formats::CheckJamBase(ReadBase()), std::nullopt);
  EXPECT_EQ(MessagesTo("Bob").size(), 1U);
}

// Every state a stop or a power loss can leave of one posting: each file at its size before,
// torn, or whole, and the counters before or after. The next posting leaves the base passing
// the check, the old messages as they were and the user greeted once.
TEST_F(JamPostTest, TheNextPostingMendsWhatAnyStopLeft) {
  const formats::JamBaseFiles old = testutil::BuildJamBase({{.to = "All"}, {.to = "Ann"}});
  WriteBase(old);
  ASSERT_EQ(Post("Bob").outcome, PostOutcome::kPosted);
  const formats::JamBaseFiles posted = ReadBase();
  const auto part = [](const std::string& before, const std::string& after, int state) {
    if (state == 0) return before;
    if (state == 2) return after;
    // The old bytes and half of what the posting added: 4 bytes of the 8-byte index record, or 43
    // of the 86 text bytes.
    return after.substr(0, before.size() + (after.size() - before.size()) / 2);
  };
  const size_t old_header_end = old.headers.size();
  int repaired = 0;
  for (int text = 0; text < 3; ++text) {
    for (int header = 0; header < 3; ++header) {
      for (int index = 0; index < 3; ++index) {
        for (int counters = 0; counters < 2; ++counters) {
          SCOPED_TRACE(testing::Message() << text << header << index << counters);
          console::StartTestConsole();
          known_ = {};
          formats::JamBaseFiles state{part(old.headers, posted.headers, header),
                                      part(old.text, posted.text, text),
                                      part(old.index, posted.index, index)};
          // The first 24 bytes come along with whichever headers `part` chose, so they are set
          // again here; this lets the counters be old or new independently of the header's state.
          // In all, 3 x 3 x 3 x 2 = 54 states are tried.
          state.headers.replace(0, 24, (counters ? posted : old).headers.substr(0, 24));
          WriteBase(state);
          // Posted, or already there when the stop came after the header was whole.
          const int failed = NumberOfFailedPost("Bob");
          // 0 means Bob was greeted now, -1 that the posting came back without writing a greeting;
          // a number of the failure rule would be neither.
          ASSERT_TRUE(failed == 0 || failed == -1) << failed;
          const formats::JamBaseFiles after = ReadBase();
          ASSERT_EQ(formats::CheckJamBase(after), std::nullopt);
          EXPECT_EQ(after.headers.substr(24, old_header_end - 24), old.headers.substr(24));
          EXPECT_EQ(after.text.substr(0, old.text.size()), old.text);
          EXPECT_EQ(after.index.substr(0, old.index.size()), old.index);
          EXPECT_EQ(MessagesTo("Bob").size(), 1U);
          if (console::ScreenRowTrimmed(1).rfind("!! Message Base: repaired", 0) == 0) ++repaired;
        }
      }
    }
  }
  // Shows that the mending was really exercised, without fixing how many of the 54 states need it.
  EXPECT_GT(repaired, 10);
}

TEST_F(JamPostTest, WaitsForTheLockOnTheFirstByteOfTheHeaderFile) {
  WriteBase(testutil::BuildJamBase({{}}));
  const formats::JamBaseFiles before = ReadBase();
  {
    // Locks byte 0 of the .JHR until the end of this block; with the waiting time at 0 the posting
    // is refused and must leave the files alone.
    testutil::LockHolder holder(Host(".JHR"), 0);
    ASSERT_TRUE(holder.ready());
    const PostResult result = Post("Ann");
    EXPECT_EQ(result.outcome, PostOutcome::kRefused);
    EXPECT_EQ(console::ScreenRowTrimmed(1), "!! Message Base: in use by another program!");
    const formats::JamBaseFiles after = ReadBase();
    EXPECT_EQ(after.headers, before.headers);
    EXPECT_EQ(after.index, before.index);
  }
  console::StartTestConsole();
  // This holder lets go by itself: it is still in scope when the posting below gets the lock.
  testutil::LockHolder holder(Host(".JHR"), 0, 300);
  ASSERT_TRUE(holder.ready());
  target_.lock_wait_milliseconds = 5000;
  EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
  EXPECT_EQ(console::ScreenRowTrimmed(1),
            ">> Message Base is in use by another program: waiting up to 5 seconds..");
  EXPECT_EQ(MessagesTo("Ann").size(), 1U);
}

}  // namespace
}  // namespace lister

namespace lister {
namespace {

// The postings of a run hold the area's files between them: a new area renamed over the old
// one between two greetings gets the later greeting and the old files are written no more; a
// file removed refuses the next greeting as at a first posting.
TEST_F(JamPostTest, AnAreaReplacedOrMissingAFileBetweenTwoGreetingsIsSeenAtTheNext) {
  // The numbers of the two areas lie far apart, so the message number tells which one a greeting
  // went into: 71 in this one, 43 in the old.
  const formats::JamBaseFiles packed = testutil::BuildJamBase({{.to = "Packed"}}, 70);
  WriteBase(testutil::BuildJamBase({{.to = "All"}, {.to = "Old"}}, 40));
  ASSERT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
  const formats::JamBaseFiles old = ReadBase();
  for (const char* extension : {".JHR", ".JDT", ".JDX"}) {
    // A second name for each old file keeps it readable after the rename takes its first name
    // away, so a late write into a file still held open would show.
    std::filesystem::create_hard_link(Host(extension), Host(extension) + ".old");
  }
  const std::pair<const char*, const std::string*> files[] = {
      {".JDT", &packed.text}, {".JDX", &packed.index}, {".JHR", &packed.headers}};
  for (const auto& [extension, bytes] : files) {
    testutil::WriteFileBytes(Host(extension) + ".new", *bytes);
    // The rename puts a different file under the name, unlike WriteFileBytes in the other tests,
    // which changes the file the run holds.
    std::filesystem::rename(Host(extension) + ".new", Host(extension));
  }

  ASSERT_EQ(Post("Bob").outcome, PostOutcome::kPosted);
  EXPECT_EQ(testutil::ReadFileBytes(Host(".JHR") + ".old"), old.headers);
  EXPECT_EQ(testutil::ReadFileBytes(Host(".JDT") + ".old"), old.text);
  EXPECT_EQ(testutil::ReadFileBytes(Host(".JDX") + ".old"), old.index);
  EXPECT_EQ(formats::CheckJamBase(ReadBase()), std::nullopt);
  const auto bob = MessagesTo("Bob");
  ASSERT_EQ(bob.size(), 1U);
  EXPECT_EQ(bob[0].message_number, 71U);
  EXPECT_EQ(bob[0].offset, packed.text.size());
  // Ann's greeting went into the old area and is not carried over.
  EXPECT_TRUE(MessagesTo("Ann").empty());

  // The .JLR is tried as well because it is only watched: no read or write of it would ever fail
  // and reveal that it is gone.
  for (const char* removed : {".JDT", ".JLR"}) {
    SCOPED_TRACE(removed);
    WriteBase(packed);
    ASSERT_EQ(Post("Cid").outcome, PostOutcome::kPosted);
    std::filesystem::remove(Host(removed));
    console::StartTestConsole();
    const formats::JamBaseFiles before = ReadBase();
    const PostResult result = Post("Dee");
    EXPECT_EQ(result.outcome, PostOutcome::kRefused);
    EXPECT_EQ(
        console::ScreenRowTrimmed(1),
        std::string("!! Message Base: the area's file BASE\\AREA") + removed + " is missing!");
    const formats::JamBaseFiles after = ReadBase();
    EXPECT_EQ(after.headers, before.headers);
    EXPECT_EQ(after.text, before.text);
    EXPECT_EQ(after.index, before.index);
    // Starts the next extension as a new run, with a whole area written again by WriteBase.
    known_ = {};
  }
}

// The postings of a run remember the area between them; what another writer did in place
// between two greetings is seen at the next as when the area is read afresh: a message (the
// numbering goes on after it), a torn posting (mended), and an area written again with the same
// sizes (its fixed header changed).
TEST_F(JamPostTest, WhatAnotherWriterDidBetweenTwoGreetingsIsSeenAtTheNext) {
  WriteBase(testutil::BuildJamBase({{.to = "All"}, {.to = "Old"}}, 40));
  ASSERT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
  ASSERT_EQ(Post("Ann").outcome, PostOutcome::kAlreadyGreeted);

  AddOtherWritersMessage("Zed", false);
  // The old area has 40 and 41 and Ann has 42, so Zed's message took 43; Bob would get 43 as well
  // if the posting relied on the index it remembered.
  ASSERT_EQ(Post("Bob").outcome, PostOutcome::kPosted);
  EXPECT_EQ(formats::CheckJamBase(ReadBase()), std::nullopt);
  ASSERT_EQ(MessagesTo("Zed").size(), 1U);
  ASSERT_EQ(MessagesTo("Bob").size(), 1U);
  EXPECT_EQ(MessagesTo("Zed")[0].message_number, 43U);
  EXPECT_EQ(MessagesTo("Bob")[0].message_number, 44U);

  AddOtherWritersMessage("Yul", true);
  console::StartTestConsole();
  ASSERT_EQ(Post("Cid").outcome, PostOutcome::kPosted);
  // Position 0 makes rfind match only at the start of the row, so the report must begin with these
  // words.
  EXPECT_EQ(
      console::ScreenRowTrimmed(1).rfind("!! Message Base: repaired .JHR: a partial header", 0),
      0U);
  EXPECT_EQ(formats::CheckJamBase(ReadBase()), std::nullopt);
  EXPECT_TRUE(MessagesTo("Yul").empty());
  ASSERT_EQ(MessagesTo("Cid").size(), 1U);
  // The torn message had no index record and therefore used up no number.
  EXPECT_EQ(MessagesTo("Cid")[0].message_number, 45U);
  ASSERT_EQ(Post("Cid").outcome, PostOutcome::kAlreadyGreeted);

  // The area written again in place as a new one (another DateCreated), every file the size it
  // was, where Ann's greeting stood another message.
  formats::JamBaseFiles base = ReadBase();
  // The first match is Ann's greeting, which was written before Bob's and Cid's.
  const size_t subject = base.headers.find("Happy Birthday Greeting!");
  ASSERT_NE(subject, std::string::npos);
  // Changes the last of the subject's 24 characters, so the length stays the same but the message
  // is no longer a greeting.
  base.headers[subject + 23] = '?';
  std::optional<formats::JamFixedHeader> fixed = formats::DecodeJamFixedHeader(base.headers);
  ASSERT_TRUE(fixed);
  // ModCounter and all sizes stay as the run left them; only this date in the fixed header shows
  // that the area is another one.
  fixed->date_created += 60;
  base.headers.replace(0, formats::kJamFixedHeaderBytes, formats::EncodeJamFixedHeader(*fixed));
  testutil::WriteFileBytes(Host(".JHR"), base.headers);
  EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
  // The message with the altered subject and the new greeting.
  EXPECT_EQ(MessagesTo("Ann").size(), 2U);
  EXPECT_EQ(formats::CheckJamBase(ReadBase()), std::nullopt);
}

// Another program deletes a message between two greetings, in place: the header marked
// deleted, ActiveMsgs lowered and ModCounter raised, every size as it was. The next greeting
// takes the message as deleted and leaves the counters as the other program set them.
TEST_F(JamPostTest, AMessageAnotherProgramDeletedBetweenTwoGreetingsStaysDeleted) {
  WriteBase(testutil::BuildJamBase({{.to = "All"}, {.to = "Old"}}, 40));
  ASSERT_EQ(Post("Ann").outcome, PostOutcome::kPosted);

  formats::JamBaseFiles base = ReadBase();
  // The second record of the index, which belongs to "Old".
  const formats::JamIndexRecord old_record = formats::DecodeJamIndex(
      reinterpret_cast<const uint8_t*>(base.index.data()) + formats::kJamIndexBytes);
  std::optional<formats::JamMessageHeader> old =
      formats::DecodeJamHeader(std::string_view(base.headers).substr(old_record.header_offset));
  ASSERT_TRUE(old);
  ASSERT_EQ(old->Subfield(formats::kSubfieldReceiverName), "Old");
  old->attribute |= formats::kJamAttributeDeleted;
  const std::string old_bytes = formats::EncodeJamHeader(*old);
  // Only the attribute changed, and it has a fixed width, so the new bytes cover exactly the old
  // header. The index record is left alone, and the deletion can be seen in the header only.
  base.headers.replace(old_record.header_offset, old_bytes.size(), old_bytes);
  std::optional<formats::JamFixedHeader> fixed = formats::DecodeJamFixedHeader(base.headers);
  ASSERT_TRUE(fixed);
  ASSERT_EQ(fixed->active_msgs, 3U);
  --fixed->active_msgs;
  ++fixed->mod_counter;
  base.headers.replace(0, formats::kJamFixedHeaderBytes, formats::EncodeJamFixedHeader(*fixed));
  testutil::WriteFileBytes(Host(".JHR"), base.headers);

  console::StartTestConsole();
  ASSERT_EQ(Post("Bob").outcome, PostOutcome::kPosted);
  // Lowered counters that agree with the deleted header are no damage, so nothing may be reported
  // as mended.
  EXPECT_EQ(console::ScreenRowTrimmed(1).find("repaired"), std::string::npos);
  const std::optional<formats::JamFixedHeader> after =
      formats::DecodeJamFixedHeader(ReadBase().headers);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->active_msgs, 3U);  // All, Ann and Bob: Old stays deleted
  // One more than the other program's value, not than the value the run remembered.
  EXPECT_EQ(after->mod_counter, fixed->mod_counter + 1);
  EXPECT_EQ(formats::CheckJamBase(ReadBase()), std::nullopt);
}

// The area's four files removed between two greetings (an area the sysop deleted while the run
// went on): the next greeting makes the area anew, as a first posting would, and goes into it;
// only the .JHR removed, the next greeting is refused as at a first posting.
TEST_F(JamPostTest, AnAreaRemovedBetweenTwoGreetingsIsMadeAnewAtTheNext) {
  WriteBase(testutil::BuildJamBase({{.to = "All"}}, 40));
  ASSERT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
  // `known_` still holds the removed files open; a posting that trusted them would write where no
  // name leads any more.
  for (const char* extension : {".JHR", ".JDT", ".JDX", ".JLR"}) {
    std::filesystem::remove(Host(extension));
  }
  ASSERT_EQ(Post("Bob").outcome, PostOutcome::kPosted);
  EXPECT_EQ(formats::CheckJamBase(ReadBase()), std::nullopt);
  EXPECT_TRUE(MessagesTo("Ann").empty());
  EXPECT_EQ(MessagesTo("Bob").size(), 1U);

  // With three files left the area is damaged rather than absent, so it must not be made anew over
  // them.
  std::filesystem::remove(Host(".JHR"));
  console::StartTestConsole();
  EXPECT_EQ(Post("Cid").outcome, PostOutcome::kRefused);
  EXPECT_EQ(console::ScreenRowTrimmed(1),
            "!! Message Base: the area's file BASE\\AREA.JHR is missing!");
  EXPECT_FALSE(std::filesystem::exists(Host(".JHR")));
}

}  // namespace
}  // namespace lister
