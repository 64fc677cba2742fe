#include "lister/greetings/hudson_post.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "console/testing/test_console.h"
#include "dos/clock.h"
#include "dos/file.h"
#include "lister/greetings/greeting_text.h"
#include "testutil/failure_capture.h"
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

  PostResult Post(std::string_view display_name) { return PostGreeting(target_, display_name); }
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
      {"message number 65535 is the last", 65534, 1, 1, 1, nullptr},
      {"message number past 65535", 65535, 1, 1, 1, "the message number would pass 65535"},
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

TEST_F(HudsonPostTest, ShortCopyCutsTheTextBackAndEndsWithError101) {
  PrepareGreeting(2);
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"whole records", TextRecords(2)},
      // The partial record's bytes have been overwritten by then; only its size comes back.
      {"a partial trailing record", TextRecords(2) + std::string(10, 'p')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBase({{2, 0, 2, 7, "A"}}, c.text, {1, 2, 1, {{7, 1}}});
    auto before = Snapshot();
    dos::SetWriteLimitForTesting(300);
    EXPECT_EQ(NumberOfFailedPost("Ann"), 101);
    dos::SetWriteLimitForTesting(-1);
    const std::string text = Read("msgtxt.bbs");
    EXPECT_EQ(text.size(), c.text.size());
    EXPECT_EQ(text.substr(0, 512), c.text.substr(0, 512));
    before.erase("msgtxt.bbs");
    auto after = Snapshot();
    after.erase("msgtxt.bbs");
    EXPECT_EQ(after, before);
  }
}

TEST_F(HudsonPostTest, MissingBaseFileEndsWithError2BeforeAnythingIsWritten) {
  PrepareGreeting(1);
  for (const char* missing : kBaseFiles) {
    SCOPED_TRACE(missing);
    MakeBase({{1, 0, 1, 7, "A"}}, TextRecords(1), {1, 1, 1, {{7, 1}}});
    std::filesystem::remove(dir_.Join(std::string("base/") + missing));
    auto before = Snapshot();
    EXPECT_EQ(NumberOfFailedPost("Ann"), 2);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(std::filesystem::exists(dir_.Join(std::string("base/") + missing)));
  }
}

}  // namespace
}  // namespace lister
