// Birthday greetings from end to end: talviren on a generated board whose users' birthdays are
// built around today's real date, with its output to a pipe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testutil/lock_holder.h"
#include "testutil/run_program.h"
#include "testutil/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFileBytes;
using testutil::WriteFileBytes;

// Builds a small message board byte by byte in a temporary directory, runs talviren on it, and
// compares the program's output, exit status and resulting base files with records made by the
// same helpers. Board::Make fixes the birthdays from the clock when it writes the user file, so a
// run that passes midnight would look for other users; several tests therefore read the clock
// again afterwards and skip if the day changed. Each Board has a directory of its own, so trials
// share no files. The last two tests run talviren under strace, to send a signal at a chosen write
// and to see the order of flushes.
constexpr size_t kHeaderBytes = 187;
// The time field is a length byte at 27 and five characters at 28 to 32; the date field is a
// length byte at 33 and eight characters at 34 to 41. Together they end just before the addressee
// at 42, so 27 + 6 + 9 is where comparison can resume once the clock fields are skipped.
constexpr size_t kTimeOffset = 27;
constexpr size_t kDateOffset = 33;
// Goes into the header, index and counter records, and has to agree with the GREETING_BOARD=5 line
// that Make writes, or the expected records would name another board than the posted ones.
constexpr int kBoard = 5;

struct Today {
  int year, month, day, hour, minute;
};

Today Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // std::tm counts years from 1900 and months from 0; both are shifted here so that the values can
  // be printed and compared as calendar numbers.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

// Keeps the last two decimal digits and pads with a zero: 7 gives "07", 1994 gives "94" and 2005
// gives "05". This lets the same helper serve days, months, minutes and full years.
std::string TwoDigits(int value) {
  std::string text = std::to_string(value % 100);
  return text.size() == 1 ? "0" + text : text;
}

// Stores the low byte first, whatever the byte order of the machine: 65533 is 0xFFFD and becomes
// the bytes FD FF. Higher bits are dropped, so values must lie in 0 to 65535.
void PutU16(std::string& bytes, size_t offset, int value) {
  bytes[offset] = static_cast<char>(value & 0xff);
  bytes[offset + 1] = static_cast<char>((value >> 8) & 0xff);
}

// Writes a length byte and then the characters, leaving the zeros behind them alone. The text must
// fit between offset + 1 and the end of the record: replace removes only what is there but inserts
// the whole text, so a longer one would make the record grow and shift every record after it.
void PutCounted(std::string& bytes, size_t offset, const std::string& text) {
  bytes[offset] = static_cast<char>(text.size());
  bytes.replace(offset + 1, text.size(), text);
}

// One user of 1016 bytes. The birthday is text in the order month, day, year, so 3 July becomes
// "07-03-70". The handle differs from the name, so a greeting addressed to the handle would fail
// the comparisons; cutting the name at 20 characters keeps it to 30 at most.
std::string UserRecord(const std::string& name, int month, int day) {
  std::string r(1016, '\0');
  PutCounted(r, 0, name);
  PutCounted(r, 266, "handle of " + name.substr(0, 20));
  PutCounted(r, 896, TwoDigits(month) + "-" + TwoDigits(day) + "-70");
  return r;
}

// One message header. `start` is the position of the message's first record in the text file,
// counted in records and not bytes, and `count` is how many records it takes. Bytes that are not
// set here stay zero, and the byte comparisons expect the posted headers to have zeros there too.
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

// The message number in two bytes and the board in the third. Records stand in the same order as
// the headers, so the n-th index record belongs to the n-th header.
std::string IndexRecord(int number) {
  std::string r(3, '\0');
  PutU16(r, 0, number);
  r[2] = static_cast<char>(kBoard);
  return r;
}

// The addressee alone, as a length byte and up to 35 characters, again one record for each header
// in the same order.
std::string ToIndexRecord(const std::string& name) {
  std::string r(36, '\0');
  PutCounted(r, 0, name);
  return r;
}

// Three words for the lowest number, the highest number and the total, then one counter for each
// of 200 boards: 6 + 2 * 200 = 406 bytes. Board n has its counter at 4 + 2 * n, so board 5 is at
// 14. All messages here are on that board, which is why its counter equals the total.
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
  // Pads with spaces to a full record. The length byte in front is therefore 255 and counts the
  // padding as text, and the whole record is 256 bytes.
  text.resize(255, ' ');
  return "\xff" + text;
}

// Also 256 bytes, but with a length byte of 16, so most of the record is filler behind the counted
// text. The test of the first run checks that this filler survives as well. As it is record 0, the
// first greeting starts at record 1.
std::string OldText() { return "\x10" + std::string(255, 'o'); }

struct Board {
  testutil::TempDir dir;
  std::string Path(const std::string& name) const { return dir.Join(name); }

  // Two of the four users have their birthday today, and `more_today` more after them; the
  // board holds one old message. `config_extra` ends the configuration file, so its lines win.
  void Make(const Today& today, const std::string& config_extra, int more_today = 0) {
    fs::create_directory(Path("board"));
    // A month that is never the current one: June (6) gives 7 and December (12) gives 1. Days 1
    // and 2 exist in every month, so both dates are valid.
    int other_month = today.month % 12 + 1;
    std::string users = UserRecord("Alice Today", today.month, today.day) +
                        UserRecord("Bob Later", other_month, 1) +
                        UserRecord("Carol Today", today.month, today.day) +
                        UserRecord("Dave Later", other_month, 2);
    // These users follow the first four in the file, which matters to the test that expects the
    // run to stop trying users after Carol.
    for (int i = 0; i < more_today; ++i) {
      users += UserRecord("Today Number " + std::to_string(i), today.month, today.day);
    }
    WriteFileBytes(Path("board/users.bbs"), users);
    WriteFileBytes(Path("board/msgtxt.bbs"), OldText());
    // The old message goes from Alice to the sysop and has another subject, so it must count
    // neither as a greeting to Alice nor in Greeted.
    WriteFileBytes(Path("board/msghdr.bbs"),
                   Header(1, 0, 1, "Sam Sysop", "Alice Today", "Hello", 0, "12:00", "01-01-94"));
    WriteFileBytes(Path("board/msgidx.bbs"), IndexRecord(1));
    WriteFileBytes(Path("board/msgtoidx.bbs"), ToIndexRecord("Sam Sysop"));
    WriteFileBytes(Path("board/msginfo.bbs"), InfoRecord(1, 1));
    WriteFileBytes(Path("greet.txt"), kGreetingLines[0] + "\r\n" + kGreetingLines[1] + "\r\n");
    // Paths are relative, so they hold only for a run started in the board's own directory, as Run
    // does; RunFrom writes its own configuration instead.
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

  // The bytes of the base files, in an order the first test relies on by index: 0 text, 1 headers,
  // 2 index, 3 addressees, 4 counters. Comparing two such lists shows a change of even one byte.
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

  // Runs talviren from `subdir`, a directory of its own, on this board's files through drive C:.
  testutil::ProgramResult RunFrom(const std::string& subdir) const {
    // Each run gets its own directory and configuration, while the base, user and greeting files
    // are reached by C: paths that TALVIREN_DRIVE_C maps to the board's directory. TOTAL_LIST
    // stays relative, so two runs at once name the same listing from different working
    // directories.
    fs::create_directories(Path(subdir));
    WriteFileBytes(Path(subdir + "/talviren.cfg"),
                   "SYSOP_NAME=Sam Sysop\r\nGREET_FILE=C:\\greet.txt\r\nMESSAGE_PATH=C:\\board\r\n"
                   "USER_PATH=C:\\board\r\nDO_GREETINGS=Y\r\nTOTAL_LIST=ALLBDAY\r\n"
                   "GREETING_BOARD=5\r\n");
    return testutil::RunProgram({testutil::BuildDir() + "/lister/run/talviren"}, Path(subdir),
                                {{"TALVIREN_DRIVE_C", dir.path()}});
  }

  testutil::ProgramResult Check() const {
    return testutil::RunProgram({testutil::BuildDir() + "/tools/msgread", "--check", Path("board")},
                                dir.path());
  }

  // The greetings in the base for each name.
  std::map<std::string, int> Greeted() const {
    std::map<std::string, int> greeted;
    const std::string headers = ReadFileBytes(Path("board/msghdr.bbs"));
    // Steps by whole headers; an incomplete one at the end is not read, so substr gets a position
    // inside the record every time.
    for (size_t at = 0; at + kHeaderBytes <= headers.size(); at += kHeaderBytes) {
      const std::string header = headers.substr(at, kHeaderBytes);
      // Byte 114 is the length of the subject and the text starts at 115. The cast to uint8_t
      // matters because a plain char may be signed, and a length above 127 would turn into a huge
      // count.
      if (header.substr(115, static_cast<uint8_t>(header[114])) != "Happy Birthday Greeting!") {
        continue;
      }
      ++greeted[header.substr(43, static_cast<uint8_t>(header[42]))];
    }
    return greeted;
  }
};

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa". The messages searched for here cannot overlap themselves.
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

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
  // The birthdays were written for `before`; if the date changed during the run, the program may
  // rightly have greeted nobody, so the expectations below would mean nothing.
  if (!SameDay(before, after)) GTEST_SKIP() << "the run crossed midnight";

  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find(">> Writing Birthday Greeting to: [ Alice Today ]"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find(">> Writing Birthday Greeting to: [ Carol Today ]"),
            std::string::npos);
  // The closing bracket belongs to the form of a greeting line, so this looks for Bob as an
  // addressee and not for his name anywhere in the output.
  EXPECT_EQ(result.output.find("Bob Later ]"), std::string::npos);
  EXPECT_FALSE(fs::exists(board.Path("greetemp.bbs")));
  EXPECT_TRUE(fs::exists(board.Path("ALLBDAY.ANS")));

  const std::vector<std::string> base = board.BaseFiles();
  EXPECT_EQ(base[0], OldText() + GreetingRecord() + GreetingRecord());
  const std::string& headers = base[1];
  ASSERT_EQ(headers.size(), 3 * kHeaderBytes);
  const std::string date =
      TwoDigits(before.month) + "-" + TwoDigits(before.day) + "-" + TwoDigits(before.year);
  // The old message has number 1 and text record 0. Each greeting takes one record, so Alice gets
  // number 2 at record 1 and Carol number 3 at record 2, in the order of the user file.
  const struct {
    int number, start;
    const char* to;
  } posted[] = {{2, 1, "Alice Today"}, {3, 2, "Carol Today"}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(posted[i].to);
    std::string header = headers.substr((i + 1) * kHeaderBytes, kHeaderBytes);
    std::string time = header.substr(kTimeOffset + 1, 5);
    EXPECT_EQ(header[kTimeOffset], 5);
    // The minute may turn while the program runs, so the time of either clock reading is accepted.
    EXPECT_TRUE(time == TimeText(before) || time == TimeText(after))
        << time << " is not between " << TimeText(before) << " and " << TimeText(after);
    EXPECT_EQ(header.substr(kDateOffset, 9), "\x08" + date);
    // The clock fields are checked above; the rest byte for byte.
    EXPECT_EQ(header.substr(0, kTimeOffset),
              Header(posted[i].number, posted[i].start, 1, posted[i].to, "Sam Sysop",
                     "Happy Birthday Greeting!", 72, time, date)
                  .substr(0, kTimeOffset));
    // Starts at 27 + 6 + 9 = 42, the addressee. The time and date given to Header do not reach
    // either compared part.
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
  // The extra line comes after Make's own setting of the same key and replaces it. No midnight
  // check is needed, since greetings are refused whatever the date.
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

// $FFFF marks deleted messages in the index, so 65534 is the last number a greeting gets.
TEST(Greetings, ABaseEndingAt65533TakesOneGreetingAndThenRefuses) {
  Board board;
  board.Make(Now(), "", 1);
  // Header, index and counter file all carry the message number and have to be rewritten together.
  // The text and addressee files hold no number and stay as Make wrote them.
  WriteFileBytes(board.Path("board/msghdr.bbs"),
                 Header(65533, 0, 1, "Sam Sysop", "Alice Today", "Hello", 0, "12:00", "01-01-94"));
  WriteFileBytes(board.Path("board/msgidx.bbs"), IndexRecord(65533));
  WriteFileBytes(board.Path("board/msginfo.bbs"), InfoRecord(65533, 1));
  auto result = board.Run();
  // The status is 1 although Alice's greeting was posted: one refused greeting is enough to mark
  // the run as not fully done.
  EXPECT_EQ(result.exit_status, 1) << result.output;
  EXPECT_NE(result.output.find(">> Writing Birthday Greeting to: [ Alice Today ]"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("!! Message Base: the message number would pass 65534!"),
            std::string::npos)
      << result.output;
  // Carol is refused and greetings are off, so the third user is not tried.
  EXPECT_EQ(result.output.find("[ Today Number 0 ]"), std::string::npos);
  const std::string headers = ReadFileBytes(board.Path("board/msghdr.bbs"));
  ASSERT_EQ(headers.size(), 2 * kHeaderBytes);
  // 65534 is 0xFFFE, stored low byte first as FE FF. Carol would have needed 65535, the value of
  // the deletion mark.
  EXPECT_EQ(headers.substr(kHeaderBytes, 2), std::string("\xfe\xff", 2));
  EXPECT_EQ(board.Check().exit_status, 0) << board.Check().output;
  EXPECT_FALSE(fs::exists(board.Path("greetemp.bbs")));
  EXPECT_TRUE(fs::exists(board.Path("ALLBDAY.ANS")));
}

TEST(Greetings, ASecondRunTheSameDayPostsNothingNewAndSaysSo) {
  Board board;
  const Today today = Now();
  board.Make(today, "");
  ASSERT_EQ(board.Run().exit_status, 0);
  // Taken after the first run, so the comparison at the end shows that the second run left all
  // five files byte for byte as they were.
  const std::vector<std::string> after_first = board.BaseFiles();
  auto second = board.Run();
  if (!SameDay(today, Now())) GTEST_SKIP() << "the runs crossed midnight";
  EXPECT_EQ(second.exit_status, 0) << second.output;
  EXPECT_NE(second.output.find(">> Already greeted today: [ Alice Today ]"), std::string::npos)
      << second.output;
  EXPECT_NE(second.output.find(">> Already greeted today: [ Carol Today ]"), std::string::npos);
  EXPECT_EQ(second.output.find(">> Writing Birthday Greeting"), std::string::npos);
  EXPECT_EQ(board.BaseFiles(), after_first);
}

// Two runs started together from different directories on one base: every greeting once.
TEST(Greetings, TwoRunsAtOnceGreetEveryUserExactlyOnce) {
  // How the two runs interleave differs from trial to trial, so the race is repeated on a new
  // board each time.
  for (int trial = 0; trial < 5; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    Board board;
    const Today today = Now();
    board.Make(today, "", 30);
    testutil::ProgramResult first, second;
    // The thread writes only `second` and this thread only `first`. Neither result may be read
    // before the join below.
    std::thread other([&] { second = board.RunFrom("run2"); });
    first = board.RunFrom("run1");
    other.join();
    if (!SameDay(today, Now())) GTEST_SKIP() << "the runs crossed midnight";
    EXPECT_EQ(first.exit_status, 0) << first.output;
    EXPECT_EQ(second.exit_status, 0) << second.output;
    const std::string both = first.output + second.output;
    // Alice, Carol and 30 more make 32 users, and both runs go through all of them. Whichever run
    // comes first to a user writes the greeting and the other finds it, so the sums are fixed
    // although each run's share is not.
    EXPECT_EQ(Occurrences(both, ">> Writing Birthday Greeting to: "), 32u);
    EXPECT_EQ(Occurrences(both, ">> Already greeted today: "), 32u);
    const std::map<std::string, int> greeted = board.Greeted();
    EXPECT_EQ(greeted.size(), 32u);
    for (const auto& [name, count] : greeted) EXPECT_EQ(count, 1) << name;
    auto check = board.Check();
    EXPECT_EQ(check.exit_status, 0) << check.output;
  }
}

// Another program holding the board's lock, on either byte or by flock, past BASE_LOCK_WAIT:
// the run waits, says so, posts nothing and still makes the listings; one that lets go within
// the wait only delays the greetings.
TEST(Greetings, ALockHeldByAnotherProgramIsWaitedFor) {
  // The counter file is 406 bytes long, so bytes 406 and 407 lie just past its end: a lock there
  // covers no data. kFlock asks the holder for a lock by flock instead of one on a byte.
  for (int byte : {406, 407, testutil::LockHolder::kFlock}) {
    SCOPED_TRACE(byte);
    Board board;
    board.Make(Now(), "BASE_LOCK_WAIT=1\r\n");
    const std::vector<std::string> before = board.BaseFiles();
    testutil::LockHolder other(board.Path("board/msginfo.bbs"), byte);
    // The run may start only once the lock is really held; otherwise it could post before the
    // other program gets there.
    ASSERT_TRUE(other.ready());
    auto result = board.Run();
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(">> Message Base is in use by another program: waiting up to "
                                 "1 second.."),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("!! Message Base: in use by another program for 1 second!"),
              std::string::npos);
    EXPECT_NE(result.output.find("stayed locked by another program"), std::string::npos);
    EXPECT_EQ(result.output.find(">> Writing Birthday Greeting"), std::string::npos);
    EXPECT_EQ(board.BaseFiles(), before);
    EXPECT_TRUE(fs::exists(board.Path("ALLBDAY.ANS")));
    EXPECT_FALSE(fs::exists(board.Path("greetemp.bbs")));
  }

  Board board;
  board.Make(Now(), "BASE_LOCK_WAIT=10\r\n");
  // The holder lets go after one second, well inside the ten the run may wait. The waiting message
  // checked below proves that the run did meet the lock and did not simply start after its
  // release.
  testutil::LockHolder other(board.Path("board/msginfo.bbs"), 406, /*release_after_ms=*/1000);
  ASSERT_TRUE(other.ready());
  auto result = board.Run();
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find("waiting up to 10 seconds.."), std::string::npos) << result.output;
  EXPECT_EQ(Occurrences(result.output, ">> Writing Birthday Greeting to: "), 2u);
  EXPECT_EQ(board.Check().exit_status, 0);
}

}  // namespace

// The leak check of the sanitizer build cannot run under strace.
const std::map<std::string, std::string> kUnderStrace = {{"ASAN_OPTIONS", "detect_leaks=0"}};

// SIGTERM at each of the five writes of each of two postings (strace delivers it as the write
// starts): the posting goes on to its last write, then the run ends by the signal as a SIGTERM
// ends it; the base passes the check and the next run finds nothing to repair.
TEST(Greetings, ASigtermDuringAPostingTakesEffectAfterItsLastWrite) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
  const int writes_per_posting = 5;
  for (int write = 1; write <= 2 * writes_per_posting; ++write) {
    SCOPED_TRACE("SIGTERM at write " + std::to_string(write));
    Board board;
    const Today before = Now();
    board.Make(before, "");
    std::vector<std::string> argv = {"/usr/bin/strace", "-qq", "-o", "/dev/null"};
    // -P keeps the trace to the five base files, so the number of a write tells which posting it
    // belongs to. The trace itself goes to /dev/null to stay out of the program's output.
    for (const char* name :
         {"msgtxt.bbs", "msghdr.bbs", "msgidx.bbs", "msgtoidx.bbs", "msginfo.bbs"}) {
      argv.insert(argv.end(), {"-P", board.Path(std::string("board/") + name)});
    }
    argv.insert(argv.end(), {"-e", "trace=pwrite64", "-e",
                             "inject=pwrite64:signal=SIGTERM:when=" + std::to_string(write),
                             testutil::BuildDir() + "/lister/run/talviren"});
    const testutil::ProgramResult stopped =
        testutil::RunProgram(argv, board.dir.path(), kUnderStrace);
    if (!SameDay(before, Now())) GTEST_SKIP() << "the run crossed midnight";
    // RunProgram started strace, not talviren; strace ends itself with the signal that ended the
    // program it traced, so the signal is still seen here.
    EXPECT_EQ(stopped.signal, SIGTERM) << stopped.output;
    EXPECT_EQ(stopped.exit_status, -1);
    const std::map<std::string, int> greeted = board.Greeted();
    // Writes 1 to 5 belong to Alice's posting and 6 to 10 to Carol's. A signal at write 5 lets
    // Alice's finish and Carol's never start, giving 1; at write 6 Carol's is under way and is
    // completed, giving 2.
    EXPECT_EQ(greeted.size(), write <= writes_per_posting ? 1u : 2u);
    const testutil::ProgramResult check = board.Check();
    EXPECT_EQ(check.exit_status, 0) << check.output;

    const testutil::ProgramResult next = board.Run();
    EXPECT_EQ(next.exit_status, 0) << next.output;
    EXPECT_EQ(next.output.find("repaired"), std::string::npos) << next.output;
    EXPECT_EQ(board.Greeted(),
              (std::map<std::string, int>{{"Alice Today", 1}, {"Carol Today", 1}}));
  }
}

// The base is flushed once the scan's last posting is done, before the listings, text first
// and the information record last; and also when the listings then end the run with a runtime
// error.
TEST(Greetings, TheBaseIsFlushedBeforeTheListingsAndOnARuntimeError) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
  const struct {
    const char* name;
    const char* config_extra;
    int exit_status;
  } cases[] = {
      {"a run that ends normally", "", 0},
      {"a listing that cannot be made", "TOTAL_LIST=nodir\\ALLBDAY\r\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.Make(Now(), c.config_extra);
    const std::string log = board.Path("strace.log");
    const testutil::ProgramResult run =
        testutil::RunProgram({"/usr/bin/strace", "-qq", "-o", log, "-e", "trace=openat,fdatasync",
                              testutil::BuildDir() + "/lister/run/talviren"},
                             board.dir.path(), kUnderStrace);
    EXPECT_EQ(run.exit_status, c.exit_status) << run.output;
    // The files flushed, in order: each fdatasync's descriptor named by the open that gave it.
    std::vector<std::string> flushed;
    std::map<int, std::string> opened;
    size_t first_listing = std::string::npos, line_number = 0, last_flush = 0;
    std::istringstream lines(ReadFileBytes(log));
    for (std::string line; std::getline(lines, line); ++line_number) {
      // A traced line looks like: openat(AT_FDCWD, "board/msgtxt.bbs", O_RDWR) = 7. The path is
      // between the first two quotes and the descriptor follows the last " = ", searched from the
      // end because a path could contain the same characters.
      const size_t quote = line.find('"');
      const size_t result = line.rfind(" = ");
      if (line.rfind("openat(", 0) == 0 && quote != std::string::npos) {
        const std::string path = line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
        // Descriptors are reused after a close, so a later open replaces the name. A failed open
        // is stored under -1, which no flush of an open file refers to.
        if (result != std::string::npos) opened[std::atoi(line.c_str() + result + 3)] = path;
        if (path.find("ALLBDAY") != std::string::npos && first_listing == std::string::npos) {
          first_listing = line_number;
        }
      }
      if (line.rfind("fdatasync(", 0) == 0) {
        // The number starts at character 10, right behind "fdatasync(".
        flushed.push_back(fs::path(opened[std::atoi(line.c_str() + 10)]).filename().string());
        last_flush = line_number;
      }
    }
    // Two greetings are posted but each file appears once, so this also shows that the flush is
    // done once for the whole scan and not after each posting.
    EXPECT_EQ(flushed, (std::vector<std::string>{"msgtxt.bbs", "msghdr.bbs", "msgidx.bbs",
                                                 "msgtoidx.bbs", "msginfo.bbs"}));
    if (c.exit_status == 0) {
      EXPECT_LT(last_flush, first_listing);
    }
  }
}
