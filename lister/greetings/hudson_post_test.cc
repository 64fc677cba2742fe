#include "lister/greetings/hudson_post.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/testing/test_console.h"
#include "dos/clock.h"
#include "dos/file.h"
#include "formats/hudson_check.h"
#include "lister/greetings/greeting_text.h"
#include "testutil/failure_capture.h"
#include "testutil/lock_holder.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

void PutU16(std::string& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xff);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

uint16_t GetU16(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

void PutCounted(std::string& bytes, size_t offset, const std::string& text) {
  bytes[offset] = static_cast<char>(text.size());
  bytes.replace(offset + 1, text.size(), text);
}

std::string Counted(const std::string& bytes, size_t offset) {
  return bytes.substr(offset + 1, static_cast<uint8_t>(bytes[offset]));
}

struct Header {
  uint16_t number = 0;
  uint16_t start_block = 0;
  uint16_t block_count = 0;
  uint8_t board = 0;
  std::string to;
};

// A header as the board software writes one; only the fields the posting reads, and a few
// others so that a header copied from the wrong place shows.
std::string HeaderRecord(const Header& h) {
  std::string r(187, '\0');
  PutU16(r, 0, h.number);
  PutU16(r, 8, h.start_block);
  PutU16(r, 10, h.block_count);
  r[26] = static_cast<char>(h.board);
  PutCounted(r, 27, "12:00");
  PutCounted(r, 33, "01-01-94");
  PutCounted(r, 42, h.to);
  PutCounted(r, 78, "Someone Else");
  PutCounted(r, 114, "An older message");
  return r;
}

struct Info {
  uint16_t low = 0;
  uint16_t high = 0;
  uint16_t total = 0;
  std::map<int, uint16_t> boards;
};

std::string InfoRecord(const Info& info) {
  std::string r(406, '\0');
  PutU16(r, 0, info.low);
  PutU16(r, 2, info.high);
  PutU16(r, 4, info.total);
  for (const auto& [board, count] : info.boards)
    PutU16(r, static_cast<size_t>(4 + 2 * board), count);
  return r;
}

// `count` text records of recognisable content.
std::string TextRecords(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text.push_back('\xff');
    text.append(255, static_cast<char>('A' + i % 26));
  }
  return text;
}

// The posted header as it must come out.
std::string ExpectedHeader(uint16_t number, uint16_t start, uint16_t count, uint8_t board,
                           const std::string& time, const std::string& date, const std::string& to,
                           const std::string& from) {
  std::string r(187, '\0');
  PutU16(r, 0, number);
  PutU16(r, 8, start);
  PutU16(r, 10, count);
  r[24] = 72;
  r[26] = static_cast<char>(board);
  PutCounted(r, 27, time);
  PutCounted(r, 33, date);
  PutCounted(r, 42, to);
  PutCounted(r, 78, from);
  PutCounted(r, 114, "Happy Birthday Greeting!");
  return r;
}

const char* const kBaseFiles[] = {"msgtxt.bbs", "msghdr.bbs", "msgidx.bbs", "msgtoidx.bbs",
                                  "msginfo.bbs"};

class HudsonPostTest : public ::testing::Test {
 protected:
  HudsonPostTest() : chdir_(dir_.path()) {
    console::StartTestConsole();
    dos::SetClockForTesting(dos::DateTime{1994, 3, 9, 7, 3});
    std::filesystem::create_directory(dir_.Join("base"));
    target_.message_dir = "BASE\\";
    target_.sysop_name = "Sam Sysop";
    target_.board = 7;
  }
  ~HudsonPostTest() override {
    dos::SetWriteLimitForTesting(-1);
    dos::SetClockForTesting(std::nullopt);
  }

  // Prepares a greeting of one or two text records and returns "greetemp.bbs".
  std::string PrepareGreeting(int records) {
    std::string line = records == 1 ? "Many happy returns!" : std::string(200, 'g');
    testutil::WriteFileBytes(dir_.Join("greet.txt"), line + "\r\n");
    const GreetingText made = PrepareGreetingText("greet.txt");
    EXPECT_EQ(made.block_count, records);
    target_.block_count = made.block_count;
    return testutil::ReadFileBytes(dir_.Join("greetemp.bbs"));
  }

  PostResult Post(std::string_view display_name) {
    return PostGreeting(target_, known_, display_name);
  }
  // The failure rule's number when posting to `display_name` ends the run; 0 when it returns.
  int NumberOfFailedPost(std::string_view display_name) {
    int result = -1;
    auto failure = testutil::CatchRunFailure(
        [&] { result = Post(display_name).outcome == PostOutcome::kPosted ? 0 : -1; });
    return failure ? failure->error_number : result;
  }

  void MakeBase(const std::vector<Header>& headers, const std::string& text, const Info& info) {
    std::string hdr, idx, toidx;
    for (const Header& h : headers) {
      hdr += HeaderRecord(h);
      std::string index(3, '\0');
      PutU16(index, 0, h.number);
      index[2] = static_cast<char>(h.board);
      idx += index;
      std::string to(36, '\0');
      PutCounted(to, 0, h.to);
      toidx += to;
    }
    Write("msgtxt.bbs", text);
    Write("msghdr.bbs", hdr);
    Write("msgidx.bbs", idx);
    Write("msgtoidx.bbs", toidx);
    Write("msginfo.bbs", InfoRecord(info));
  }

  void Write(const std::string& name, const std::string& bytes) {
    testutil::WriteFileBytes(dir_.Join("base/" + name), bytes);
  }
  std::string Read(const std::string& name) {
    return testutil::ReadFileBytes(dir_.Join("base/" + name));
  }
  // The base's files by name; `with_text` false leaves out a text file too big to compare.
  std::map<std::string, std::string> Snapshot(bool with_text = true) {
    std::map<std::string, std::string> files;
    for (const char* name : kBaseFiles) {
      if (with_text || std::string(name) != "msgtxt.bbs") files[name] = Read(name);
    }
    return files;
  }

  testutil::TempDir dir_;
  testutil::ScopedChdir chdir_;
  PostingTarget target_;
  KnownHeaders known_;
  testutil::FailureCapture failure_capture_;
};

TEST_F(HudsonPostTest, AppendsTheGreetingAfterTheLastMessage) {
  const std::string greeting = PrepareGreeting(2);
  const std::string old_text = TextRecords(703);
  MakeBase({{119, 698, 2, 3, "Old Reader"}, {120, 700, 3, 7, "Other Reader"}}, old_text,
           {5, 120, 2, {{3, 1}, {7, 1}}});
  const auto before = Snapshot();

  EXPECT_EQ(Post("John Smith").outcome, PostOutcome::kPosted);

  EXPECT_EQ(Read("msgtxt.bbs"), old_text + greeting);  // 512 bytes longer
  EXPECT_EQ(Read("msghdr.bbs"),
            before.at("msghdr.bbs") +
                ExpectedHeader(121, 703, 2, 7, "07:03", "03-09-94", "John Smith", "Sam Sysop"));
  EXPECT_EQ(Read("msgidx.bbs"), before.at("msgidx.bbs") + std::string("\x79\x00\x07", 3));
  std::string to(36, '\0');
  PutCounted(to, 0, "John Smith");
  EXPECT_EQ(Read("msgtoidx.bbs"), before.at("msgtoidx.bbs") + to);
  EXPECT_EQ(Read("msginfo.bbs"), InfoRecord({5, 121, 3, {{3, 1}, {7, 2}}}));

  EXPECT_EQ(console::ScreenRowTrimmed(1), ">> Writing Birthday Greeting to: [ John Smith ]");
  EXPECT_EQ(console::ScreenAttribute(1, 1), 11);
  EXPECT_EQ(console::ScreenAttribute(33, 1), 11);
  for (int column = 34; column <= 47; ++column) {
    EXPECT_EQ(console::ScreenAttribute(column, 1), 12) << "column " << column;
  }
  EXPECT_EQ(console::ScreenCursorRow(), 2);
}

TEST_F(HudsonPostTest, TwoGreetingsFollowEachOther) {
  const std::string greeting = PrepareGreeting(2);
  MakeBase({{10, 0, 1, 7, "A"}}, TextRecords(1), {10, 10, 1, {{7, 1}}});
  EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
  dos::SetClockForTesting(dos::DateTime{1994, 3, 9, 7, 4});
  EXPECT_EQ(Post("Bob").outcome, PostOutcome::kPosted);

  EXPECT_EQ(Read("msgtxt.bbs"), TextRecords(1) + greeting + greeting);
  const std::string hdr = Read("msghdr.bbs");
  ASSERT_EQ(hdr.size(), 3u * 187);
  EXPECT_EQ(hdr.substr(187),
            ExpectedHeader(11, 1, 2, 7, "07:03", "03-09-94", "Ann", "Sam Sysop") +
                ExpectedHeader(12, 3, 2, 7, "07:04", "03-09-94", "Bob", "Sam Sysop"));
  EXPECT_EQ(Read("msgidx.bbs").substr(3), std::string("\x0b\x00\x07\x0c\x00\x07", 6));
  const std::string toidx = Read("msgtoidx.bbs");
  ASSERT_EQ(toidx.size(), 3u * 36);
  EXPECT_EQ(Counted(toidx, 36), "Ann");
  EXPECT_EQ(Counted(toidx, 72), "Bob");
  EXPECT_EQ(Read("msginfo.bbs"), InfoRecord({10, 12, 3, {{7, 3}}}));
}

TEST_F(HudsonPostTest, NamesAreCutToTheirFields) {
  PrepareGreeting(1);
  MakeBase({{1, 0, 1, 7, "A"}}, TextRecords(1), {1, 1, 1, {{7, 1}}});
  target_.sysop_name = std::string(35, 's') + "TAILS";
  const std::string long_name = std::string(35, 'n') + "12345";
  EXPECT_EQ(Post(long_name).outcome, PostOutcome::kPosted);
  const std::string header = Read("msghdr.bbs").substr(187);
  EXPECT_EQ(Counted(header, 78), std::string(35, 's'));
  EXPECT_EQ(Counted(header, 42), std::string(35, 'n'));
  EXPECT_EQ(Counted(Read("msgtoidx.bbs"), 36), std::string(35, 'n'));
}

TEST_F(HudsonPostTest, PostTimeAndDateComeFromOneClockRead) {
  PrepareGreeting(1);
  struct Case {
    dos::DateTime now;
    const char* time;
    const char* date;
  };
  const Case cases[] = {
      {{1994, 3, 9, 7, 3}, "07:03", "03-09-94"},
      {{1994, 2, 1, 9, 5}, "09:05", "02-01-94"},
      {{2024, 12, 31, 23, 59}, "23:59", "12-31-24"},
      {{2005, 10, 20, 0, 0}, "00:00", "10-20-05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    MakeBase({{1, 0, 1, 7, "A"}}, TextRecords(1), {1, 1, 1, {{7, 1}}});
    dos::SetClockForTesting(c.now);
    EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
    const std::string header = Read("msghdr.bbs").substr(187);
    EXPECT_EQ(Counted(header, 27), c.time);
    EXPECT_EQ(Counted(header, 33), c.date);
  }
}

TEST_F(HudsonPostTest, EmptyHeaderFileNumbersFromTheInformationRecord) {
  const std::string greeting = PrepareGreeting(1);
  struct Case {
    uint16_t high;
    uint16_t expected_number;
  };
  for (const Case& c : {Case{0, 1}, Case{41, 42}}) {
    SCOPED_TRACE(c.high);
    MakeBase({}, "", {c.high, c.high, 0, {}});
    EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
    EXPECT_EQ(Read("msgtxt.bbs"), greeting);
    EXPECT_EQ(Read("msghdr.bbs"),
              ExpectedHeader(c.expected_number, 0, 1, 7, "07:03", "03-09-94", "Ann", "Sam Sysop"));
    EXPECT_EQ(GetU16(Read("msgidx.bbs"), 0), c.expected_number);
    EXPECT_EQ(Read("msginfo.bbs"), InfoRecord({c.high, c.expected_number, 1, {{7, 1}}}));
  }
}

TEST_F(HudsonPostTest, StartBlockIsWhereTheTextReallyGoes) {
  const std::string greeting = PrepareGreeting(2);
  struct Case {
    const char* name;
    std::string text;
    uint16_t expected_start;
  };
  const Case cases[] = {
      {"a partial trailing record is overwritten", TextRecords(3) + std::string(100, 'p'), 3},
      {"text left without a header by an earlier failure is kept", TextRecords(5), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBase({{4, 0, 3, 7, "A"}}, c.text, {4, 4, 1, {{7, 1}}});
    EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
    EXPECT_EQ(Read("msgtxt.bbs"), c.text.substr(0, c.expected_start * 256u) + greeting);
    const std::string header = Read("msghdr.bbs").substr(187);
    EXPECT_EQ(GetU16(header, 8), c.expected_start);
    EXPECT_EQ(GetU16(header, 10), 2);
  }
}

TEST_F(HudsonPostTest, BoardOutsideOneTo200IsReportedAsAProblem) {
  struct Case {
    int board;
    bool accepted;
  };
  for (const Case& c :
       {Case{0, false}, Case{201, false}, Case{255, false}, Case{1, true}, Case{200, true}}) {
    SCOPED_TRACE(c.board);
    console::StartTestConsole();
    const std::optional<Problem> problem = CheckGreetingBoard(c.board);
    EXPECT_EQ(problem.has_value(), !c.accepted);
    if (c.accepted) {
      EXPECT_EQ(console::ScreenRowTrimmed(1), "");
      EXPECT_EQ(console::ScreenCursorRow(), 1);
    } else {
      EXPECT_EQ(console::ScreenRowTrimmed(1),
                "!! Greeting Board " + std::to_string(c.board) + " is not a board of 1 to 200!");
      EXPECT_EQ(console::ScreenRowTrimmed(2), "!! Birthday Messages will NOT be sent!");
      EXPECT_EQ(console::ScreenAttribute(1, 1), 14);
    }
  }
}

TEST_F(HudsonPostTest, NoSixteenBitFieldWraps) {
  PrepareGreeting(2);
  struct Case {
    const char* name;
    uint16_t last_number;
    int64_t text_records;
    uint16_t total;
    uint16_t board_count;
    const char* reason;  // nullptr: the greeting is posted
  };
  const Case cases[] = {
      // $FFFF marks a deleted message in the index: 65534 is the highest number.
      {"message number 65534 is the last", 65533, 1, 1, 1, nullptr},
      {"message number 65535 is not used", 65534, 1, 1, 1, "the message number would pass 65534"},
      {"message number past 65535", 65535, 1, 1, 1, "the message number would pass 65534"},
      {"last text record 65535 is the last", 1, 65534, 1, 1, nullptr},
      {"text past record 65535", 1, 65535, 1, 1, "the message text would pass record 65535"},
      {"start block past 65535", 1, 70000, 1, 1, "the message text would pass record 65535"},
      {"total count full", 1, 1, 65535, 1, "the message count would pass 65535"},
      {"board count full", 1, 1, 2, 65535, "the message count would pass 65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::StartTestConsole();
    MakeBase({{c.last_number, 0, 1, 7, "A"}}, "",
             {1, c.last_number, c.total, {{7, c.board_count}}});
    std::filesystem::resize_file(dir_.Join("base/msgtxt.bbs"),
                                 static_cast<uintmax_t>(c.text_records) * 256);
    auto before = Snapshot(/*with_text=*/false);
    const PostResult result = Post("Ann");
    if (c.reason == nullptr) {
      EXPECT_EQ(result.outcome, PostOutcome::kPosted);
      EXPECT_EQ(Read("msghdr.bbs").size(), 2u * 187);
      EXPECT_EQ(std::filesystem::file_size(dir_.Join("base/msgtxt.bbs")),
                static_cast<uintmax_t>(c.text_records + 2) * 256);
    } else {
      EXPECT_EQ(result.outcome, PostOutcome::kRefused);
      ASSERT_TRUE(result.problem.has_value());
      EXPECT_EQ(result.problem->dos_path, "BASE\\");
      EXPECT_TRUE(Snapshot(/*with_text=*/false) == before) << "the base was changed";
      EXPECT_EQ(std::filesystem::file_size(dir_.Join("base/msgtxt.bbs")),
                static_cast<uintmax_t>(c.text_records) * 256);
      EXPECT_EQ(console::ScreenRowTrimmed(2), std::string("!! Message Base: ") + c.reason + "!");
      EXPECT_EQ(console::ScreenRowTrimmed(3), "!! Birthday Messages will NOT be sent!");
      EXPECT_EQ(console::ScreenAttribute(1, 2), 14);
    }
  }
}

TEST_F(HudsonPostTest, MissingBaseFileEndsWithError2AfterTheGreetingsLineBeforeAnythingIsWritten) {
  PrepareGreeting(1);
  for (const char* missing : kBaseFiles) {
    SCOPED_TRACE(missing);
    MakeBase({{1, 0, 1, 7, "A"}}, TextRecords(1), {1, 1, 1, {{7, 1}}});
    std::filesystem::remove(dir_.Join(std::string("base/") + missing));
    auto before = Snapshot();
    console::StartTestConsole();
    EXPECT_EQ(NumberOfFailedPost("Ann"), 2);
    EXPECT_EQ(console::ScreenRowTrimmed(1), ">> Writing Birthday Greeting to: [ Ann ]");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(std::filesystem::exists(dir_.Join(std::string("base/") + missing)));
  }
}

}  // namespace
}  // namespace lister

namespace lister {
namespace {

class PostingStopTest : public HudsonPostTest {
 protected:
  // The base as the board software leaves it: two messages, in boards 7 and 3.
  void MakeOldBase() {
    MakeBase({{119, 0, 1, 7, "Old Reader"}, {120, 1, 2, 3, "Other Reader"}}, TextRecords(3),
             {119, 120, 2, {{7, 1}, {3, 1}}});
  }
  void Restore(const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files) Write(name, bytes);
  }
  std::optional<std::string> Check() {
    return formats::CheckHudsonBase({Read("msgtxt.bbs"), Read("msghdr.bbs"), Read("msgidx.bbs"),
                                     Read("msgtoidx.bbs"), Read("msginfo.bbs")});
  }
  // Greetings to `to` in the header file.
  int GreetingsTo(const std::string& to) {
    const std::string headers = Read("msghdr.bbs");
    int count = 0;
    for (size_t at = 0; at + 187 <= headers.size(); at += 187) {
      const std::string header = headers.substr(at, 187);
      if (Counted(header, 42) == to && Counted(header, 114) == "Happy Birthday Greeting!") ++count;
    }
    return count;
  }
  bool ScreenShows(const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
      if (console::ScreenRowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// A write the disk refuses at any byte of a posting, whole (a full disk) or short, ends the run
// with 101 and leaves the base byte for byte as it was, a partial text record at the end of
// MSGTXT.BBS included; a posting with room afterwards greets Ann once.
TEST_F(PostingStopTest, ARefusedWriteAtAnyByteLeavesTheBaseAsItWas) {
  PrepareGreeting(2);
  for (const bool partial_text : {false, true}) {
    MakeOldBase();
    if (partial_text) Write("msgtxt.bbs", TextRecords(3) + std::string(10, 'p'));
    const auto before = Snapshot();
    // New space the posting takes: the partial record's bytes are overwritten in place.
    const int64_t appended = 2 * 256 + 187 + 3 + 36 - (partial_text ? 10 : 0);
    for (int64_t limit = 0; limit < appended; ++limit) {
      SCOPED_TRACE((partial_text ? "partial text, refused after byte " : "refused after byte ") +
                   std::to_string(limit));
      Restore(before);
      known_ = KnownHeaders{};
      console::StartTestConsole();
      dos::SetWriteLimitForTesting(limit);
      auto stop = testutil::CatchRunFailure([&] { static_cast<void>(Post("Ann")); });
      dos::SetWriteLimitForTesting(-1);
      ASSERT_TRUE(stop.has_value());
      EXPECT_EQ(stop->error_number, 101);
      EXPECT_EQ(stop->location.rfind("write BASE\\msg", 0), 0u) << stop->location;
      ASSERT_EQ(Snapshot(), before);
    }
    known_ = KnownHeaders{};
    console::StartTestConsole();
    EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
    EXPECT_FALSE(ScreenShows("repaired"));
    EXPECT_EQ(Check(), std::nullopt);
    EXPECT_EQ(GreetingsTo("Ann"), 1);
  }
}

// A power loss during a run of 1, 2 or 3 greetings, with the base flushed only at the run's
// end: each record file keeps any whole number of the run's records (after one greeting, also
// that and part of the next; the fuzz target sweeps byte prefixes of longer runs), and
// MSGINFO.BBS any state it had from before the run to after its last posting, in any mix. The
// next run leaves a base that passes the check, every message from before as it was, and every
// user born today with exactly one greeting.
TEST_F(PostingStopTest, WhatAPowerLossLeavesOfARunOfGreetingsIsMendedByTheNextRun) {
  PrepareGreeting(1);
  const std::vector<std::string> users = {"Ann", "Bob", "Cid"};
  const struct {
    const char* name;
    int64_t record_bytes;
  } files[] = {{"msgtxt.bbs", 256}, {"msghdr.bbs", 187}, {"msgidx.bbs", 3}, {"msgtoidx.bbs", 36}};
  for (int greetings = 1; greetings <= 3; ++greetings) {
    MakeOldBase();
    const auto before = Snapshot();
    std::vector<std::string> infos = {before.at("msginfo.bbs")};
    known_ = KnownHeaders{};
    for (int u = 0; u < greetings; ++u) {
      ASSERT_EQ(Post(users[u]).outcome, PostOutcome::kPosted);
      infos.push_back(Read("msginfo.bbs"));
    }
    const auto posted = Snapshot();
    // Each file's states: k whole records of the run, or k and half of the next.
    const bool partial = greetings == 1;
    const int states = partial ? 2 * greetings + 1 : greetings + 1;
    const int combinations = states * states * states * states;
    for (int combination = 0; combination < combinations; ++combination) {
      for (size_t info = 0; info < infos.size(); ++info) {
        std::map<std::string, std::string> kept = before;
        std::string state;
        int rest = combination;
        for (const auto& file : files) {
          const int choice = rest % states;
          rest /= states;
          const int64_t bytes =
              partial ? choice / 2 * file.record_bytes + choice % 2 * file.record_bytes / 2
                      : choice * file.record_bytes;
          kept[file.name] = posted.at(file.name).substr(0, before.at(file.name).size() + bytes);
          state += std::string(file.name) + " +" + std::to_string(bytes) + ", ";
        }
        kept["msginfo.bbs"] = infos[info];
        SCOPED_TRACE(std::to_string(greetings) + " greetings, " + state + "msginfo.bbs state " +
                     std::to_string(info));
        Restore(kept);
        known_ = KnownHeaders{};
        console::StartTestConsole();
        for (int u = 0; u < greetings; ++u)
          ASSERT_NE(Post(users[u]).outcome, PostOutcome::kRefused);
        ASSERT_EQ(Check(), std::nullopt);
        for (const auto& [name, bytes] : before) {
          if (name != "msginfo.bbs") {
            ASSERT_EQ(Read(name).substr(0, bytes.size()), bytes) << name;
          }
        }
        for (int u = 0; u < greetings; ++u) ASSERT_EQ(GreetingsTo(users[u]), 1) << users[u];
      }
    }
  }
}

// Another program holding the board's lock, by either byte or by flock, past the wait: nothing
// is posted, the base is as it was and the refusal is a problem for the run.
TEST_F(PostingStopTest, ALockHeldPastTheWaitPostsNothing) {
  PrepareGreeting(1);
  target_.lock_wait_milliseconds = 200;
  for (int byte : {406, 407, testutil::LockHolder::kFlock}) {
    SCOPED_TRACE(byte);
    MakeOldBase();
    const auto before = Snapshot();
    console::StartTestConsole();
    testutil::LockHolder other(dir_.Join("base/msginfo.bbs"), byte);
    ASSERT_TRUE(other.ready());
    const PostResult result = Post("Ann");
    EXPECT_EQ(result.outcome, PostOutcome::kRefused);
    ASSERT_TRUE(result.problem.has_value());
    EXPECT_EQ(result.problem->dos_path, "BASE\\msginfo.bbs");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(console::ScreenRowTrimmed(1),
              ">> Message Base is in use by another program: waiting up to 1 second..");
    EXPECT_EQ(console::ScreenRowTrimmed(2),
              "!! Message Base: in use by another program for 1 second!");
    EXPECT_EQ(console::ScreenRowTrimmed(3), "!! Birthday Messages will NOT be sent!");
    EXPECT_FALSE(ScreenShows(">> Writing"));
    // The request to let go that the wait made is gone again.
    EXPECT_FALSE(std::filesystem::exists(dir_.Join("base/mbunlock.now")));
  }

  // No wait at all: tried once.
  console::StartTestConsole();
  target_.lock_wait_milliseconds = 0;
  testutil::LockHolder other(dir_.Join("base/msginfo.bbs"), 406);
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(Post("Ann").outcome, PostOutcome::kRefused);
  EXPECT_EQ(console::ScreenRowTrimmed(1), "!! Message Base: in use by another program!");
}

// A tool that packs the base as such tools do: it holds the board's lock while it writes every
// file anew beside the old one and renames the new one into place, then lets go. The posting
// that waited meanwhile goes into the new files.
TEST_F(PostingStopTest, ABaseWrittenAnewWhileTheRunWaitsGetsTheGreeting) {
  PrepareGreeting(1);
  MakeOldBase();
  const auto old_base = Snapshot();
  MakeBase({{1, 0, 1, 7, "Packed Reader"}}, TextRecords(1), {1, 1, 1, {{7, 1}}});
  const auto new_base = Snapshot();
  Restore(old_base);
  target_.lock_wait_milliseconds = 10000;

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t packer = fork();
  if (packer == 0) {
    const int fd = open(dir_.Join("base/msginfo.bbs").c_str(), O_RDWR);
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 406;
    range.l_len = 1;
    if (fd < 0 || fcntl(fd, F_SETLKW, &range) != 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    if (write(ready[1], "y", 1) != 1) _exit(1);
    usleep(300 * 1000);
    // MSGINFO.BBS last: once it is in place, the new base is whole.
    for (const char* name :
         {"msgtxt.bbs", "msghdr.bbs", "msgidx.bbs", "msgtoidx.bbs", "msginfo.bbs"}) {
      const std::string& bytes = new_base.at(name);
      const std::string fresh = dir_.Join(std::string("base/") + name + ".new");
      const int out = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        _exit(1);
      close(out);
      if (rename(fresh.c_str(), dir_.Join(std::string("base/") + name).c_str()) != 0) _exit(1);
    }
    usleep(100 * 1000);
    _exit(0);
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  const PostOutcome outcome = Post("Ann").outcome;
  int status = -1;
  waitpid(packer, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(outcome, PostOutcome::kPosted);
  EXPECT_EQ(GreetingsTo("Ann"), 1);
  EXPECT_EQ(Check(), std::nullopt);
  EXPECT_EQ(Read("msghdr.bbs").substr(0, 187), new_base.at("msghdr.bbs"));
  EXPECT_EQ(GetU16(Read("msghdr.bbs"), 187), 2) << "numbered after the new base's last message";
}

TEST_F(PostingStopTest, ALockLetGoWithinTheWaitIsTakenAndThePostingGoesOn) {
  PrepareGreeting(1);
  MakeOldBase();
  testutil::WriteFileBytes(dir_.Join("base/MBUNLOCK.NOW"), "");  // another tool's request
  target_.lock_wait_milliseconds = 10000;
  {
    testutil::LockHolder other(dir_.Join("base/msginfo.bbs"), 406, /*release_after_ms=*/300);
    ASSERT_TRUE(other.ready());
    EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
  }
  EXPECT_EQ(console::ScreenRowTrimmed(1),
            ">> Message Base is in use by another program: waiting up to 10 seconds..");
  EXPECT_EQ(console::ScreenRowTrimmed(2), ">> Writing Birthday Greeting to: [ Ann ]");
  EXPECT_EQ(Check(), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(dir_.Join("base/MBUNLOCK.NOW")));
}

// The headers are read once per run: what this run posted, and what another writer added under
// the lock in between, are kept up with.
TEST_F(PostingStopTest, AGreetingDatedTodayToTheNameIsNotPostedAgain) {
  PrepareGreeting(1);
  MakeOldBase();
  EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
  EXPECT_EQ(Post("Ann").outcome, PostOutcome::kAlreadyGreeted);
  EXPECT_EQ(console::ScreenRowTrimmed(2), ">> Already greeted today: [ Ann ]");
  EXPECT_EQ(console::ScreenAttribute(1, 2), 11);
  EXPECT_EQ(console::ScreenAttribute(27, 2), 12);

  // Another run's greeting to Bob appears between two postings of this one.
  KnownHeaders other_run;
  EXPECT_EQ(PostGreeting(target_, other_run, "Bob").outcome, PostOutcome::kPosted);
  EXPECT_EQ(Post("Bob").outcome, PostOutcome::kAlreadyGreeted);
  EXPECT_EQ(known_.count, 4);

  struct Case {
    const char* name;
    std::function<void()> change;
    PostOutcome outcome;
  };
  const Case cases[] = {
      {"the next day",
       [] {
         dos::SetClockForTesting(dos::DateTime{1994, 3, 10, 0, 1});
       },
       PostOutcome::kPosted},
      {"another board", [this] { target_.board = 3; }, PostOutcome::kPosted},
      {"another sysop", [this] { target_.sysop_name = "New Sysop"; }, PostOutcome::kPosted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeOldBase();
    known_ = KnownHeaders{};
    target_.board = 7;
    target_.sysop_name = "Sam Sysop";
    dos::SetClockForTesting(dos::DateTime{1994, 3, 9, 7, 3});
    ASSERT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
    c.change();
    EXPECT_EQ(Post("Ann").outcome, c.outcome);
  }

  // Names are compared as the header holds them, cut to 35.
  target_.sysop_name = std::string(35, 's') + "first";
  ASSERT_EQ(Post("Carol").outcome, PostOutcome::kPosted);
  target_.sysop_name = std::string(35, 's') + "second";
  EXPECT_EQ(Post(std::string("Carol")).outcome, PostOutcome::kAlreadyGreeted);
  EXPECT_EQ(Post(std::string(35, 'c') + "1").outcome, PostOutcome::kPosted);
  EXPECT_EQ(Post(std::string(35, 'c') + "2").outcome, PostOutcome::kAlreadyGreeted);
}

TEST_F(PostingStopTest, ADeletedGreetingDoesNotCount) {
  PrepareGreeting(1);
  MakeOldBase();
  ASSERT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
  std::string headers = Read("msghdr.bbs");
  headers[2 * 187 + 24] |= 1;  // deleted; the counts no longer count it
  Write("msghdr.bbs", headers);
  known_ = KnownHeaders{};
  EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
}

// 65534 is the highest message number: $FFFF marks deleted messages in the index.
TEST_F(PostingStopTest, ABaseEndingAt65533TakesOneMoreMessage) {
  PrepareGreeting(1);
  MakeBase({{65533, 0, 1, 7, "Old Reader"}}, TextRecords(1), {1, 65533, 1, {{7, 1}}});
  EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
  const PostResult refused = Post("Bob");
  EXPECT_EQ(refused.outcome, PostOutcome::kRefused);
  EXPECT_TRUE(ScreenShows("!! Message Base: the message number would pass 65534!"));
  EXPECT_EQ(GetU16(Read("msghdr.bbs"), 187), 65534);
  EXPECT_EQ(Read("msghdr.bbs").size(), 2u * 187);
  EXPECT_EQ(Check(), std::nullopt);
}

// States a power loss can leave, which no stop of this process does: the repair mends them too.
TEST_F(PostingStopTest, WhatAPowerLossLeavesIsMendedBeforeThePosting) {
  PrepareGreeting(1);
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"MSGINFO.BBS counts a message whose records never arrived",
       [this] {
         Write("msginfo.bbs", InfoRecord({119, 121, 3, {{7, 2}, {3, 1}}}));
         std::string index = Read("msgidx.bbs");
         Write("msgidx.bbs", index + std::string("\x79\x00\x07", 3));
       }},
      {"the last header's text never arrived", [this] { Write("msgtxt.bbs", TextRecords(2)); }},
      {"the last header without its index record, counted",
       [this] {
         std::string index = Read("msgidx.bbs");
         Write("msgidx.bbs", index.substr(0, 3));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeOldBase();
    c.damage();
    ASSERT_NE(Check(), std::nullopt);
    known_ = KnownHeaders{};
    console::StartTestConsole();
    EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
    EXPECT_TRUE(ScreenShows("!! Message Base: repaired ")) << c.name;
    EXPECT_EQ(Check(), std::nullopt);
    EXPECT_EQ(Read("msghdr.bbs").substr(0, 187), HeaderRecord({119, 0, 1, 7, "Old Reader"}));
  }
}

}  // namespace
}  // namespace lister

namespace lister {
namespace {

// The postings of a run hold the base's files between them; what other programs do to the base
// while the run holds nothing but those files must show at the next posting as at a first one.
class HeldBaseTest : public PostingStopTest {
 protected:
  std::string BaseFile(const std::string& name) { return dir_.Join("base/" + name); }
  // As a packer replaces a base: each file written anew beside the old one and renamed over
  // it, the information record last.
  void RenameOver(const std::map<std::string, std::string>& files) {
    for (const char* name : kBaseFiles) {
      testutil::WriteFileBytes(BaseFile(std::string(name) + ".new"), files.at(name));
      std::filesystem::rename(BaseFile(std::string(name) + ".new"), BaseFile(name));
    }
  }
  // Whether another program could take the board's lock now, by either byte or by flock.
  bool LockIsFree() {
    const int fd = open(BaseFile("msginfo.bbs").c_str(), O_RDWR);
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 406;
    range.l_len = 2;
    const bool free =
        fd >= 0 && fcntl(fd, F_OFD_SETLK, &range) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
    return free;
  }
};

// The lock is given back after each posting; a packer that renames a new base over the old one
// then sends the next greeting into the new base, and the files the run held are written no
// more.
TEST_F(HeldBaseTest, ABaseRenamedOverTheOldBetweenTwoGreetingsGetsTheLaterOne) {
  PrepareGreeting(1);
  MakeBase({{1, 0, 1, 7, "Packed Reader"}}, TextRecords(1), {1, 1, 1, {{7, 1}}});
  const auto new_base = Snapshot();
  for (const char* name : kBaseFiles) std::filesystem::remove(BaseFile(name));
  MakeOldBase();

  ASSERT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
  EXPECT_TRUE(LockIsFree());
  for (const char* name : kBaseFiles) {
    std::filesystem::create_hard_link(BaseFile(name), BaseFile(std::string(name) + ".old"));
  }
  const auto old_base = Snapshot();
  RenameOver(new_base);

  EXPECT_EQ(Post("Bob").outcome, PostOutcome::kPosted);
  EXPECT_TRUE(LockIsFree());
  for (const char* name : kBaseFiles) {
    EXPECT_EQ(testutil::ReadFileBytes(BaseFile(std::string(name) + ".old")), old_base.at(name))
        << name;
  }
  EXPECT_EQ(Check(), std::nullopt);
  const std::string headers = Read("msghdr.bbs");
  ASSERT_EQ(headers.size(), 2u * 187);
  EXPECT_EQ(headers.substr(0, 187), new_base.at("msghdr.bbs"));
  EXPECT_EQ(GetU16(headers, 187), 2) << "numbered after the new base's last message";
  EXPECT_EQ(GetU16(headers, 187 + 8), 1) << "its text after the new base's";
  // The greeting to Ann was in the old base only.
  EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
  EXPECT_EQ(GreetingsTo("Ann"), 1);
}

// A new base renamed over the old one is read from its start, also where its header at the
// place the run had read to carries the number the run last read there.
TEST_F(HeldBaseTest, ABaseRenamedOverTheOldIsReadFromItsStart) {
  PrepareGreeting(1);
  MakeOldBase();
  ASSERT_EQ(Post("Ann").outcome, PostOutcome::kPosted);  // the third header, number 121
  std::map<std::string, std::string> packed = Snapshot();
  packed["msgtxt.bbs"] = TextRecords(4);
  packed["msghdr.bbs"] = ExpectedHeader(100, 0, 1, 7, "06:00", "03-09-94", "Bob", "Sam Sysop") +
                         HeaderRecord({101, 1, 1, 7, "Old Reader"}) +
                         HeaderRecord({121, 2, 1, 7, "Ann"}) + HeaderRecord({122, 3, 1, 7, "Cid"});
  packed["msgidx.bbs"] = std::string("\x64\x00\x07\x65\x00\x07\x79\x00\x07\x7a\x00\x07", 12);
  packed["msgtoidx.bbs"].clear();
  for (const char* to : {"Bob", "Old Reader", "Ann", "Cid"}) {
    std::string record(36, '\0');
    PutCounted(record, 0, to);
    packed["msgtoidx.bbs"] += record;
  }
  packed["msginfo.bbs"] = InfoRecord({100, 122, 4, {{7, 4}}});
  RenameOver(packed);

  EXPECT_EQ(Post("Bob").outcome, PostOutcome::kAlreadyGreeted);
  EXPECT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
  EXPECT_EQ(Check(), std::nullopt);
}

// A base file removed between two greetings: the next greeting ends the run as at a first
// posting whose file is missing, naming the file, and writes nothing.
TEST_F(HeldBaseTest, ABaseFileRemovedBetweenTwoGreetingsEndsTheRunNamingIt) {
  PrepareGreeting(1);
  for (const char* removed : kBaseFiles) {
    SCOPED_TRACE(removed);
    known_ = KnownHeaders{};
    MakeOldBase();
    ASSERT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
    std::filesystem::remove(BaseFile(removed));
    std::map<std::string, std::string> before;
    for (const char* name : kBaseFiles) {
      if (std::string(name) != removed) before[name] = Read(name);
    }
    console::StartTestConsole();

    auto stop = testutil::CatchRunFailure([&] { static_cast<void>(Post("Bob")); });

    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->error_number, 2);
    EXPECT_EQ(stop->location, std::string("open BASE\\") + removed);
    EXPECT_EQ(console::ScreenRowTrimmed(1), ">> Writing Birthday Greeting to: [ Bob ]");
    for (const auto& [name, bytes] : before) EXPECT_EQ(Read(name), bytes) << name;
    EXPECT_FALSE(std::filesystem::exists(BaseFile(removed)));
  }
}

// Another writer's message between two greetings of the run, written as a board writes one
// under the lock: the next greeting is numbered after it, its text follows the other's, and a
// greeting among them counts for the one-greeting check.
TEST_F(HeldBaseTest, AnotherWritersMessageBetweenTwoGreetingsIsSeen) {
  PrepareGreeting(1);
  MakeOldBase();
  ASSERT_EQ(Post("Ann").outcome, PostOutcome::kPosted);  // 121, text record 3

  const auto append = [this](const std::string& name, const std::string& bytes) {
    Write(name, Read(name) + bytes);
  };
  append("msgtxt.bbs", TextRecords(4));
  append("msghdr.bbs", ExpectedHeader(122, 4, 4, 7, "07:00", "03-09-94", "Carol", "Sam Sysop"));
  append("msgidx.bbs", std::string("\x7a\x00\x07", 3));
  std::string to(36, '\0');
  PutCounted(to, 0, "Carol");
  append("msgtoidx.bbs", to);
  Write("msginfo.bbs", InfoRecord({119, 122, 4, {{7, 3}, {3, 1}}}));

  EXPECT_EQ(Post("Carol").outcome, PostOutcome::kAlreadyGreeted);
  EXPECT_EQ(Post("Dan").outcome, PostOutcome::kPosted);
  EXPECT_FALSE(ScreenShows("repaired"));
  EXPECT_EQ(Check(), std::nullopt);
  const std::string headers = Read("msghdr.bbs");
  ASSERT_EQ(headers.size(), 5u * 187);
  EXPECT_EQ(headers.substr(4 * 187),
            ExpectedHeader(123, 8, 1, 7, "07:03", "03-09-94", "Dan", "Sam Sysop"));
  EXPECT_EQ(Read("msginfo.bbs"), InfoRecord({119, 123, 5, {{7, 4}, {3, 1}}}));
}

// The base's directory, or a directory above it, renamed and a new one holding a new base put
// in its place between two greetings: the next greeting goes to the new base, and the old one
// is written no more.
TEST_F(HeldBaseTest, ADirectoryRenamedAndReplacedBetweenTwoGreetingsIsSeen) {
  PrepareGreeting(1);
  MakeBase({{1, 0, 1, 7, "Packed Reader"}}, TextRecords(1), {1, 1, 1, {{7, 1}}});
  const auto new_base = Snapshot();
  const struct {
    const char* what;
    const char* renamed;   // what is renamed to "moved"
    const char* old_base;  // where the old base is then
  } cases[] = {
      {"the base's directory", "top/base", "moved/"},
      {"a directory above it", "top", "moved/base/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_.Join("top"));
    std::filesystem::remove_all(dir_.Join("moved"));
    std::filesystem::create_directory(dir_.Join("base"));
    known_ = KnownHeaders{};
    MakeOldBase();
    std::filesystem::create_directory(dir_.Join("top"));
    std::filesystem::rename(dir_.Join("base"), dir_.Join("top/base"));
    target_.message_dir = "TOP\\BASE\\";
    ASSERT_EQ(Post("Ann").outcome, PostOutcome::kPosted);
    ASSERT_EQ(Post("Cid").outcome, PostOutcome::kPosted);  // its lock looks from the directory

    std::filesystem::rename(dir_.Join(c.renamed), dir_.Join("moved"));
    std::filesystem::create_directories(dir_.Join("top/base"));
    for (const auto& [name, bytes] : new_base) {
      testutil::WriteFileBytes(dir_.Join("top/base/" + name), bytes);
    }
    EXPECT_EQ(Post("Bob").outcome, PostOutcome::kPosted);
    const std::string headers = testutil::ReadFileBytes(dir_.Join("top/base/msghdr.bbs"));
    ASSERT_EQ(headers.size(), 2u * 187);
    EXPECT_EQ(GetU16(headers, 187), 2) << "numbered after the new base's last message";
    EXPECT_EQ(testutil::ReadFileBytes(dir_.Join(std::string(c.old_base) + "msghdr.bbs")).size(),
              4u * 187);
  }
}

// A tool that renumbers the base in place between two greetings leaves every file's size as it
// was and changes the information record: the next greeting is numbered after the new last
// number, not after the one the run wrote.
TEST_F(HeldBaseTest, ABaseRenumberedInPlaceBetweenTwoGreetingsIsSeen) {
  PrepareGreeting(1);
  MakeOldBase();
  ASSERT_EQ(Post("Ann").outcome, PostOutcome::kPosted);  // 121 after 119 and 120
  const auto before = Snapshot();

  std::string headers = Read("msghdr.bbs");
  std::string index = Read("msgidx.bbs");
  for (uint16_t n = 0; n < 3; ++n) {
    PutU16(headers, n * 187u, static_cast<uint16_t>(n + 1));
    PutU16(index, n * 3u, static_cast<uint16_t>(n + 1));
  }
  Write("msghdr.bbs", headers);
  Write("msgidx.bbs", index);
  Write("msginfo.bbs", InfoRecord({1, 3, 3, {{7, 2}, {3, 1}}}));
  for (const auto& [name, bytes] : before) ASSERT_EQ(Read(name).size(), bytes.size()) << name;

  EXPECT_EQ(Post("Ann").outcome, PostOutcome::kAlreadyGreeted);
  EXPECT_EQ(Post("Bob").outcome, PostOutcome::kPosted);
  EXPECT_FALSE(ScreenShows("repaired"));
  EXPECT_EQ(Check(), std::nullopt);
  EXPECT_EQ(GetU16(Read("msghdr.bbs"), 3 * 187), 4);
  EXPECT_EQ(Read("msginfo.bbs"), InfoRecord({1, 4, 4, {{7, 3}, {3, 1}}}));
}

// Another writer's posting stopped between two greetings, before its to-index record and its
// count: the information record is as the run left it, the sizes are not, and the next greeting
// mends the base before it posts, as a first posting would.
TEST_F(HeldBaseTest, AnotherWritersTornPostingBetweenTwoGreetingsIsMended) {
  PrepareGreeting(1);
  MakeOldBase();
  ASSERT_EQ(Post("Ann").outcome, PostOutcome::kPosted);  // 121, text record 3
  const std::string info = Read("msginfo.bbs");

  Write("msgtxt.bbs", Read("msgtxt.bbs") + TextRecords(1));
  Write("msghdr.bbs", Read("msghdr.bbs") + HeaderRecord({122, 4, 1, 7, "Carol"}));
  Write("msgidx.bbs", Read("msgidx.bbs") + std::string("\x7a\x00\x07", 3));
  ASSERT_EQ(Read("msginfo.bbs"), info);
  ASSERT_NE(Check(), std::nullopt);

  EXPECT_EQ(Post("Dan").outcome, PostOutcome::kPosted);
  EXPECT_TRUE(ScreenShows("!! Message Base: repaired "));
  EXPECT_EQ(Check(), std::nullopt);
  const std::string headers = Read("msghdr.bbs");
  ASSERT_EQ(headers.size(), 5u * 187);
  EXPECT_EQ(headers.substr(3 * 187, 187), HeaderRecord({122, 4, 1, 7, "Carol"}));
  EXPECT_EQ(headers.substr(4 * 187),
            ExpectedHeader(123, 5, 1, 7, "07:03", "03-09-94", "Dan", "Sam Sysop"));
}

}  // namespace
}  // namespace lister
