// Birthday greetings from end to end: talviren on a generated board whose users' birthdays are
// built around today's real date, with its output to a pipe.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "testutil/run_program.h"
#include "testutil/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFileBytes;
using testutil::WriteFileBytes;

constexpr size_t kHeaderBytes = 187;
constexpr size_t kTimeOffset = 27;
constexpr size_t kDateOffset = 33;
constexpr int kBoard = 5;

struct Today {
  int year, month, day, hour, minute;
};

Today Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::string TwoDigits(int value) {
  std::string text = std::to_string(value % 100);
  return text.size() == 1 ? "0" + text : text;
}

void PutU16(std::string& bytes, size_t offset, int value) {
  bytes[offset] = static_cast<char>(value & 0xff);
  bytes[offset + 1] = static_cast<char>((value >> 8) & 0xff);
}

void PutCounted(std::string& bytes, size_t offset, const std::string& text) {
  bytes[offset] = static_cast<char>(text.size());
  bytes.replace(offset + 1, text.size(), text);
}

std::string UserRecord(const std::string& name, int month, int day) {
  std::string r(1016, '\0');
  PutCounted(r, 0, name);
  PutCounted(r, 266, "handle of " + name.substr(0, 20));
  PutCounted(r, 896, TwoDigits(month) + "-" + TwoDigits(day) + "-70");
  return r;
}

std::string Header(int number, int start, int count, const std::string& to, const std::string& from,
                   const std::string& subject, uint8_t attributes, const std::string& time,
                   const std::string& date) {
  std::string r(kHeaderBytes, '\0');
  PutU16(r, 0, number);
  PutU16(r, 8, start);
  PutU16(r, 10, count);
  r[24] = static_cast<char>(attributes);
  r[26] = static_cast<char>(kBoard);
  PutCounted(r, kTimeOffset, time);
  PutCounted(r, kDateOffset, date);
  PutCounted(r, 42, to);
  PutCounted(r, 78, from);
  PutCounted(r, 114, subject);
  return r;
}

std::string IndexRecord(int number) {
  std::string r(3, '\0');
  PutU16(r, 0, number);
  r[2] = static_cast<char>(kBoard);
  return r;
}

std::string ToIndexRecord(const std::string& name) {
  std::string r(36, '\0');
  PutCounted(r, 0, name);
  return r;
}

std::string InfoRecord(int high, int total) {
  std::string r(406, '\0');
  PutU16(r, 0, 1);
  PutU16(r, 2, high);
  PutU16(r, 4, total);
  PutU16(r, 4 + 2 * kBoard, total);
  return r;
}

const std::string kGreetingLines[] = {"Happy birthday from all of us!", "See you on the board."};

// The one text record the greeting file above becomes.
std::string GreetingRecord() {
  std::string text = "\x01PID: ZAPEK 2.01\r\x01MSGID: KALVO_INC! 12345\r";
  for (const std::string& line : kGreetingLines) text += line + "\r";
  text += "--- TALVIREN Version 2.01\r* Courtesy of your Sysop and KALVO INC!\r";
  text.resize(255, ' ');
  return "\xff" + text;
}

std::string OldText() { return "\x10" + std::string(255, 'o'); }

struct Board {
  testutil::TempDir dir;
  std::string Path(const std::string& name) const { return dir.Join(name); }

  // Two of the four users have their birthday today; the board holds one old message.
  // `config_extra` ends the configuration file, so its lines win.
  void Make(const Today& today, const std::string& config_extra) {
    fs::create_directory(Path("board"));
    int other_month = today.month % 12 + 1;
    WriteFileBytes(Path("board/users.bbs"), UserRecord("Alice Today", today.month, today.day) +
                                                UserRecord("Bob Later", other_month, 1) +
                                                UserRecord("Carol Today", today.month, today.day) +
                                                UserRecord("Dave Later", other_month, 2));
    WriteFileBytes(Path("board/msgtxt.bbs"), OldText());
    WriteFileBytes(Path("board/msghdr.bbs"),
                   Header(1, 0, 1, "Sam Sysop", "Alice Today", "Hello", 0, "12:00", "01-01-94"));
    WriteFileBytes(Path("board/msgidx.bbs"), IndexRecord(1));
    WriteFileBytes(Path("board/msgtoidx.bbs"), ToIndexRecord("Sam Sysop"));
    WriteFileBytes(Path("board/msginfo.bbs"), InfoRecord(1, 1));
    WriteFileBytes(Path("greet.txt"), kGreetingLines[0] + "\r\n" + kGreetingLines[1] + "\r\n");
    WriteFileBytes(Path("talviren.cfg"),
                   "BBSNAME=Test Board\r\n"
                   "SYSOP_NAME=Sam Sysop\r\n"
                   "GREET_FILE=greet.txt\r\n"
                   "MESSAGE_PATH=board\r\n"
                   "USER_PATH=board\r\n"
                   "DO_GREETINGS=Y\r\n"
                   "LIST_NAME=NAME\r\n"
                   "TOTAL_LIST=ALLBDAY\r\n"
                   "GREETING_BOARD=5\r\n" +
                       config_extra);
  }

  std::vector<std::string> BaseFiles() const {
    std::vector<std::string> files;
    for (const char* name :
         {"msgtxt.bbs", "msghdr.bbs", "msgidx.bbs", "msgtoidx.bbs", "msginfo.bbs"}) {
      files.push_back(ReadFileBytes(Path(std::string("board/") + name)));
    }
    return files;
  }

  testutil::ProgramResult Run() const {
    return testutil::RunProgram({testutil::BuildDir() + "/lister/run/talviren"}, dir.path());
  }
};

bool SameDay(const Today& a, const Today& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

std::string TimeText(const Today& t) { return TwoDigits(t.hour) + ":" + TwoDigits(t.minute); }

TEST(Greetings, TodaysUsersGetOneMessageEachInTheHudsonBase) {
  Board board;
  const Today before = Now();
  board.Make(before, "");
  auto result = board.Run();
  const Today after = Now();
  if (!SameDay(before, after)) GTEST_SKIP() << "the run crossed midnight";

  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find(">> Writing Birthday Greeting to: [ Alice Today ]"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find(">> Writing Birthday Greeting to: [ Carol Today ]"),
            std::string::npos);
  EXPECT_EQ(result.output.find("Bob Later ]"), std::string::npos);
  EXPECT_FALSE(fs::exists(board.Path("greetemp.bbs")));
  EXPECT_TRUE(fs::exists(board.Path("ALLBDAY.ANS")));

  const std::vector<std::string> base = board.BaseFiles();
  EXPECT_EQ(base[0], OldText() + GreetingRecord() + GreetingRecord());
  const std::string& headers = base[1];
  ASSERT_EQ(headers.size(), 3 * kHeaderBytes);
  const std::string date =
      TwoDigits(before.month) + "-" + TwoDigits(before.day) + "-" + TwoDigits(before.year);
  const struct {
    int number, start;
    const char* to;
  } posted[] = {{2, 1, "Alice Today"}, {3, 2, "Carol Today"}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(posted[i].to);
    std::string header = headers.substr((i + 1) * kHeaderBytes, kHeaderBytes);
    std::string time = header.substr(kTimeOffset + 1, 5);
    EXPECT_EQ(header[kTimeOffset], 5);
    EXPECT_TRUE(time == TimeText(before) || time == TimeText(after))
        << time << " is not between " << TimeText(before) << " and " << TimeText(after);
    EXPECT_EQ(header.substr(kDateOffset, 9), "\x08" + date);
    // The clock fields are checked above; the rest byte for byte.
    EXPECT_EQ(header.substr(0, kTimeOffset),
              Header(posted[i].number, posted[i].start, 1, posted[i].to, "Sam Sysop",
                     "Happy Birthday Greeting!", 72, time, date)
                  .substr(0, kTimeOffset));
    EXPECT_EQ(header.substr(kTimeOffset + 6 + 9),
              Header(posted[i].number, posted[i].start, 1, posted[i].to, "Sam Sysop",
                     "Happy Birthday Greeting!", 72, time, date)
                  .substr(kTimeOffset + 6 + 9));
  }
  EXPECT_EQ(base[2], IndexRecord(1) + IndexRecord(2) + IndexRecord(3));
  EXPECT_EQ(base[3], ToIndexRecord("Sam Sysop") + ToIndexRecord("Alice Today") +
                         ToIndexRecord("Carol Today"));
  EXPECT_EQ(base[4], InfoRecord(3, 3));
}

TEST(Greetings, RefusedGreetingsLeaveTheBaseAloneAndTheListingsAreMade) {
  struct Case {
    const char* name;
    std::string config_extra;
    const char* message;
  };
  const Case cases[] = {
      {"missing greeting file", "GREET_FILE=nothere.txt\r\n",
       "!! Error !! Greeting File: [nothere.txt] not Found!"},
      {"board 0", "GREETING_BOARD=0\r\n", "!! Greeting Board 0 is not a board of 1 to 200!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.Make(Now(), c.config_extra);
    const std::vector<std::string> before = board.BaseFiles();
    auto result = board.Run();
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("!! Birthday Messages will NOT be sent!"), std::string::npos);
    EXPECT_EQ(result.output.find(">> Writing Birthday Greeting"), std::string::npos);
    EXPECT_EQ(board.BaseFiles(), before);
    EXPECT_FALSE(fs::exists(board.Path("greetemp.bbs")));
    EXPECT_TRUE(fs::exists(board.Path("ALLBDAY.ANS")));
  }
}

TEST(Greetings, FullMessageNumberStopsGreetingsButNotTheRun) {
  Board board;
  board.Make(Now(), "");
  WriteFileBytes(board.Path("board/msghdr.bbs"),
                 Header(65535, 0, 1, "Sam Sysop", "Alice Today", "Hello", 0, "12:00", "01-01-94"));
  WriteFileBytes(board.Path("board/msginfo.bbs"), InfoRecord(65535, 1));
  const std::vector<std::string> before = board.BaseFiles();
  auto result = board.Run();
  EXPECT_EQ(result.exit_status, 1) << result.output;
  EXPECT_NE(result.output.find("!! Message Base: the message number would pass 65534!"),
            std::string::npos)
      << result.output;
  // Alice is refused and greetings are off, so Carol is not tried.
  EXPECT_EQ(result.output.find("[ Carol Today ]"), std::string::npos);
  EXPECT_EQ(board.BaseFiles(), before);
  EXPECT_FALSE(fs::exists(board.Path("greetemp.bbs")));
  EXPECT_TRUE(fs::exists(board.Path("ALLBDAY.ANS")));
}

}  // namespace
