// The demo command and the sample board it runs on: the demo on an already built tree with its
// output to a pipe, and the user files that the sample board tool writes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dos/clock.h"
#include "testutil/run_program.h"
#include "testutil/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Reads a whole file at once: the random boards are tens of megabytes.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The existence test comes first because fs::file_size throws for a missing path. A missing file
  // therefore reads as an empty string, and the test goes on to fail in its own expectations
  // rather than by an exception.
  std::string bytes(fs::exists(path) ? fs::file_size(path) : 0, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The layout of one record in USERS.BBS. The name and the birth date start with a length byte, so
// their field sizes count one byte more than the text they can hold: 36 for up to 35 characters, 9
// for a date of 8. ReadUsers both decodes and blanks by these numbers, so an offset that is wrong
// here also shows up as stray bytes.
constexpr size_t kUserRecordBytes = 1016;
constexpr size_t kNameOffset = 0;
constexpr size_t kHandleOffset = 266;
constexpr size_t kNameFieldBytes = 36;
constexpr size_t kGroupOffset = 485;
constexpr size_t kAttributeOffset = 434;   // bit 0: deleted
constexpr size_t kAttribute2Offset = 435;  // bit 3: hidden
constexpr size_t kBirthDateOffset = 896;
constexpr size_t kBirthDateFieldBytes = 9;
// Size of one record in MSGHDR.BBS, by which MessageCount divides the file size.
constexpr size_t kHeaderBytes = 187;

std::string Tool(const std::string& name) { return testutil::BuildDir() + "/tools/" + name; }

using testutil::SourceDir;

// The decoded part of a record. Month and day are set together or both stay 0, so a damaged date
// can never equal today's.
struct User {
  std::string name;
  uint16_t group = 0;
  int month = 0;  // 0 when the text is no month
  int day = 0;
  bool deleted = false;
  bool hidden = false;
};

// Returns 0 for anything but two digits. As 0 lies outside the ranges of both months and days, the
// caller's range check catches bad text too: "07" gives 0 * 10 + 7 = 7, while "7-" and "xx" give
// 0. The casts are needed because isdigit is undefined for negative char values.
int TwoDigitNumber(const std::string& text) {
  if (text.size() != 2 || !isdigit(static_cast<unsigned char>(text[0])) ||
      !isdigit(static_cast<unsigned char>(text[1]))) {
    return 0;
  }
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// Reads the user file and checks that every byte outside the four fields is zero.
std::vector<User> ReadUsers(const std::string& path) {
  std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(bytes.size() % kUserRecordBytes, 0u);
  std::vector<User> users;
  // Only whole records are decoded; a cut-off tail is reported by the expectation above and then
  // skipped. An empty file passes that expectation and gives no users, so a caller that needs
  // users has to check for them.
  for (size_t at = 0; at + kUserRecordBytes <= bytes.size(); at += kUserRecordBytes) {
    std::string record = bytes.substr(at, kUserRecordBytes);
    User user;
    // The length byte goes through uint8_t because a plain char may be signed, and a negative
    // length would turn into a huge size_t.
    user.name = record.substr(kNameOffset + 1, static_cast<uint8_t>(record[kNameOffset]));
    // The group is stored low byte first: the bytes 01 00 give 1, and 00 01 give 256. Without the
    // inner casts a low byte of 0x80 or more could be sign-extended and overwrite the high byte.
    user.group = static_cast<uint16_t>(static_cast<uint8_t>(record[kGroupOffset]) |
                                       static_cast<uint8_t>(record[kGroupOffset + 1]) << 8);
    user.deleted = record[kAttributeOffset] == 0x01;
    user.hidden = record[kAttribute2Offset] == 0x08;
    // The text is month, day and year with dashes between: in "12-24-60" the month is taken from
    // position 0 and the day from position 3. The year is not used.
    std::string date = record.substr(kBirthDateOffset + 1, 8);
    EXPECT_EQ(record[kBirthDateOffset], 8) << user.name;
    EXPECT_TRUE(date[2] == '-' && date[5] == '-') << user.name << ": " << date;
    int month = TwoDigitNumber(date.substr(0, 2));
    int day = TwoDigitNumber(date.substr(3, 2));
    // The check covers the ranges only, not the length of each month. "13-05-70" fails it and
    // leaves both numbers at 0.
    if (month >= 1 && month <= 12 && day >= 1 && day <= 31) {
      user.month = month;
      user.day = day;
    }
    // Blanks the known fields so that one comparison with an all-zero record covers the rest. Each
    // replacement has the length of what it replaces, which keeps the later offsets valid. The
    // last pair spans both attribute bytes, 434 and 435.
    for (auto [offset, size] :
         {std::pair{kNameOffset, kNameFieldBytes}, std::pair{kHandleOffset, kNameFieldBytes},
          std::pair{kGroupOffset, size_t{2}}, std::pair{kBirthDateOffset, kBirthDateFieldBytes},
          std::pair{kAttributeOffset, size_t{2}}}) {
      record.replace(offset, size, size, '\0');
    }
    EXPECT_EQ(record, std::string(kUserRecordBytes, '\0')) << user.name << ": stray bytes";
    users.push_back(user);
  }
  return users;
}

// The users born today whom a run greets: all but deleted accounts.
size_t BornToday(const std::vector<User>& users) {
  dos::DateTime today = dos::Now();
  size_t count = 0;
  for (const User& user : users) {
    // The bool adds 0 or 1. Hidden users are counted, since they are greeted although no listing
    // names them.
    count += !user.deleted && user.month == today.month && user.day == today.day;
  }
  return count;
}

TEST(SampleBoard, StandardUsersExerciseTheListingsAndTheSort) {
  testutil::TempDir temp;
  auto made = testutil::RunProgram({Tool("sampleboard"), temp.path()}, ".");
  ASSERT_EQ(made.exit_status, 0) << made.output;
  std::vector<User> users = ReadUsers(temp.Join("RA/USERS.BBS"));
  ASSERT_GE(users.size(), 50u);

  dos::DateTime today = dos::Now();
  std::set<uint16_t> groups;
  std::set<std::string> surnames, repeated_surnames;
  std::set<int> months;
  size_t damaged = 0, this_month = 0, one_word = 0, small_second_word = 0;
  for (const User& user : users) {
    groups.insert(user.group);
    months.insert(user.month);
    damaged += user.month == 0;
    this_month += user.month == today.month;
    // A name without a blank counts as one word and has no surname here. Otherwise the character
    // after the first blank shows whether the second word starts small, and the surname is what
    // follows the last blank: "Anna von Berg" gives 'v' and "Berg".
    size_t blank = user.name.find(' ');
    if (blank == std::string::npos) {
      ++one_word;
    } else {
      small_second_word += islower(static_cast<unsigned char>(user.name[blank + 1])) != 0;
      std::string surname = user.name.substr(user.name.rfind(' ') + 1);
      // insert reports false in second when the surname is already in the set, so a name lands in
      // repeated_surnames from its second appearance on.
      if (!surnames.insert(surname).second) repeated_surnames.insert(surname);
    }
  }
  EXPECT_GE(BornToday(users), 2u);
  size_t deleted_today = 0, hidden_today = 0;
  for (const User& user : users) {
    const bool born_today = user.month == today.month && user.day == today.day;
    deleted_today += user.deleted && born_today;
    hidden_today += user.hidden && born_today;
  }
  EXPECT_EQ(deleted_today, 1u) << "a deleted account born today, neither listed nor greeted";
  EXPECT_EQ(hidden_today, 1u) << "a hidden user born today, greeted but not listed";
  EXPECT_GE(this_month, 5u);
  EXPECT_EQ(damaged, 1u);
  EXPECT_EQ(groups, (std::set<uint16_t>{1, 2}));
  // The set holds 1 to 12 plus the 0 of the damaged date, which makes 13.
  EXPECT_EQ(months.size(), 13u) << "every month and the damaged date";
  EXPECT_GE(one_word, 2u);
  EXPECT_GE(small_second_word, 2u);
  EXPECT_FALSE(repeated_surnames.empty());

  EXPECT_TRUE(fs::is_directory(temp.Join("RA/TXTFILES")));
  EXPECT_TRUE(fs::is_regular_file(temp.Join("RA/HAPPY.TXT")));
  std::string config = ReadFileBytes(temp.Join("talviren.cfg"));
  // The line end is part of the search so that the value must stop there: a path that merely
  // begins with C:\RA would not match.
  EXPECT_NE(config.find("USER_PATH=C:\\RA\r\n"), std::string::npos) << config;
  EXPECT_NE(config.find("DO_GREETINGS=Y\r\n"), std::string::npos) << config;
  auto check = testutil::RunProgram({Tool("msgread"), "--check", temp.Join("RA/MSGBASE")}, ".");
  EXPECT_EQ(check.exit_status, 0) << check.output;
}

TEST(SampleBoard, RandomUsersFollowTheSeed) {
  testutil::TempDir temp;
  auto make = [&temp](const std::string& dir, const std::string& seed) {
    auto made = testutil::RunProgram(
        {Tool("sampleboard"), temp.Join(dir), "--users", "20000", "--seed", seed}, ".");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // lambda that returns a string.
    EXPECT_EQ(made.exit_status, 0) << made.output;
    return ReadFileBytes(temp.Join(dir + "/RA/USERS.BBS"));
  };
  std::string first = make("a", "7");
  EXPECT_EQ(first.size(), 20000 * kUserRecordBytes);
  EXPECT_EQ(make("b", "7"), first);
  EXPECT_NE(make("c", "8"), first);

  std::vector<User> users = ReadUsers(temp.Join("a/RA/USERS.BBS"));
  // About 1 in 366: 55 expected, the bounds four standard deviations away.
  size_t today = BornToday(users);
  EXPECT_GE(today, 25u);
  EXPECT_LE(today, 90u);
  size_t invalid = 0;
  for (const User& user : users) invalid += user.month == 0;
  EXPECT_EQ(invalid, 0u);
}

// The tools answer --help on standard output with status 0, and a wrong command line with the
// usage on standard error and status 2.
TEST(SampleBoard, ToolsAnswerHelpAndRefuseAWrongCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {{"sampleboard", "--help"}, 0},
      {{"sampleboard", "-h"}, 0},
      {{"sampleboard"}, 2},
      {{"sampleboard", "--users", "x", "dir"}, 2},
      {{"sampleboard", "dir", "--bogus"}, 2},
      {{"msgread", "--help"}, 0},
      {{"msgread"}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = c.arguments;
    // Only the copy gets the full path. The bare name stays in the case, for the failure text and
    // for the usage line expected below.
    argv[0] = Tool(argv[0]);
    auto run = testutil::RunProgram(argv, ".");
    std::string name = c.arguments[0];
    for (size_t i = 1; i < c.arguments.size(); ++i) name += " " + c.arguments[i];
    EXPECT_EQ(run.exit_status, c.status) << name << "\n" << run.output;
    // rfind with position 0 can match only at the start, so this tests that the output begins with
    // the usage line of that very tool.
    EXPECT_EQ(run.output.rfind("usage: " + c.arguments[0] + " ", 0), 0u) << name << "\n"
                                                                         << run.output;
  }
}

size_t MessageCount(const std::string& base) {
  return ReadFileBytes(base + "/MSGHDR.BBS").size() / kHeaderBytes;
}

TEST(Demo, RunsTheJobOnAFreshBoardEachTime) {
  testutil::TempDir temp;
  std::string script = SourceDir() + "/scripts/demo";
  std::string board = temp.Join("board");
  // Both runs share one directory, so messages left from the first would show in the second. With
  // 3 users born today each run must end with 1 + 3 = 4 messages; a base that was kept would hold
  // more.
  for (int run = 1; run <= 2; ++run) {
    auto demo = testutil::RunProgram(
        {"/bin/bash", script}, ".",
        {{"TALVIREN_BUILD_DIR", testutil::BuildDir()}, {"TALVIREN_DEMO_DIR", temp.path()}}, {},
        120);
    ASSERT_EQ(demo.exit_status, 0) << "run " << run << "\n" << demo.output;
    EXPECT_NE(demo.output.find("Thank You for Using this Program"), std::string::npos)
        << demo.output;
    EXPECT_NE(demo.output.find("TALVIREN :  RA 2.0x Birthday Lister version 2.01"),
              std::string::npos)
        << demo.output;
    for (const char* name : {"ALLBIRTH", "MONTHBIR", "TODAYBIR"}) {
      for (const char* extension : {".ANS", ".ASC"}) {
        std::string listing = board + "/RA/TXTFILES/" + name + extension;
        EXPECT_TRUE(fs::is_regular_file(listing)) << listing;
      }
    }

    // The expected number is read from the board just made, as it depends on the day the test
    // runs.
    size_t today = BornToday(ReadUsers(board + "/RA/USERS.BBS"));
    std::string base = board + "/RA/MSGBASE";
    EXPECT_EQ(MessageCount(base), 1 + today) << "run " << run << ": a fresh board each time";
    auto check = testutil::RunProgram({Tool("msgread"), "--check", base}, ".");
    EXPECT_EQ(check.exit_status, 0) << check.output;
    size_t greetings = 0;
    for (size_t at = 0;
         (at = demo.output.find("Subject: Happy Birthday Greeting!", at)) != std::string::npos;
         ++at) {
      ++greetings;
    }
    // Once in the Hudson base and once in the JAM area of the board's second configuration.
    EXPECT_EQ(greetings, 2 * today) << demo.output;
    auto jam_check = testutil::RunProgram(
        {Tool("msgread"), "--jam", "--check", board + "/RA/JAM/BIRTHDAY"}, ".");
    EXPECT_EQ(jam_check.exit_status, 0) << jam_check.output;
    EXPECT_NE(jam_check.output.find("consistent: " + std::to_string(1 + today) + " messages"),
              std::string::npos)
        << jam_check.output;
    auto daily = testutil::RunProgram({Tool("cp437cat"), board + "/RA/TXTFILES/TODAYBIR.ASC"}, ".");
    // This also proves that the text is not empty, which the last check of the loop relies on: a
    // search for an empty string always succeeds.
    EXPECT_NE(daily.output.find("Karin Lindqvist"), std::string::npos) << daily.output;
    // The deleted account is neither listed nor greeted; the hidden user is greeted only.
    for (const char* listing : {"ALLBIRTH.ASC", "MONTHBIR.ASC", "TODAYBIR.ASC"}) {
      const std::string text = ReadFileBytes(board + "/RA/TXTFILES/" + listing);
      EXPECT_EQ(text.find("Bertil Gran"), std::string::npos) << listing;
      EXPECT_EQ(text.find("Signe Vik"), std::string::npos) << listing;
    }
    EXPECT_EQ(demo.output.find("Bertil Gran"), std::string::npos) << demo.output;
    EXPECT_NE(demo.output.find(">> Writing Birthday Greeting to: [ Signe Vik ]"), std::string::npos)
        << demo.output;
    EXPECT_NE(demo.output.find(daily.output), std::string::npos) << "the daily listing is shown";
  }
}

// The README's crontab line, with the board and the program put in (the quick start and the
// nightly job's section show the same line): standard output is the plain log, and standard
// error, which cron mails, stays empty on a good night and carries the problems of a bad one.
TEST(Demo, ReadmeNightlyJobLogsAndLeavesProblemsToCronMail) {
  std::string readme = ReadFileBytes(SourceDir() + "/README.md");
  const std::string marker =
      "* * * cd /srv/bbs && TALVIREN_DRIVE_C=/srv/bbs /opt/talviren/bin/talviren";
  std::set<std::string> lines;
  for (size_t at = 0; (at = readme.find(marker, at)) != std::string::npos; at += marker.size()) {
    // Widens the match to its whole line without the indentation, so that equal lines in
    // differently indented blocks become one entry in the set. On the first line of the file rfind
    // returns npos, and adding 1 wraps it to 0, the right start.
    size_t begin = readme.find_first_not_of(' ', readme.rfind('\n', at) + 1);
    lines.insert(readme.substr(begin, readme.find('\n', at) - begin));
  }
  ASSERT_FALSE(lines.empty()) << "the README shows the nightly job";
  ASSERT_EQ(lines.size(), 1u) << "the README shows one crontab line: " << *lines.begin() << "\n"
                              << *lines.rbegin();
  std::istringstream fields(*lines.begin());
  std::string field;
  for (int i = 0; i < 5; ++i) fields >> field;  // minute, hour, day, month, weekday
  std::string command;
  // The rest of the line is the command, blanks included; std::ws drops those left after the
  // weekday.
  std::getline(fields >> std::ws, command);

  testutil::TempDir temp;
  auto made = testutil::RunProgram({Tool("sampleboard"), temp.path()}, ".");
  ASSERT_EQ(made.exit_status, 0) << made.output;
  for (auto [from, to] :
       {std::pair<std::string, std::string>{"/opt/talviren/bin/talviren",
                                            testutil::BuildDir() + "/lister/run/talviren"},
        std::pair<std::string, std::string>{"/srv/bbs", temp.path()}}) {
    // Each search starts again from the front, so a replacement must not contain the text it
    // replaces, or the loop would not end. Repeating is needed because /srv/bbs stands in the line
    // more than once.
    for (size_t found; (found = command.find(from)) != std::string::npos;) {
      command.replace(found, from.size(), to);
    }
  }
  auto job = testutil::RunProgram({"/bin/sh", "-c", command}, ".");
  ASSERT_EQ(job.exit_status, 0) << command << "\n" << job.output;
  EXPECT_EQ(job.output, "") << "a good night leaves cron nothing to mail";
  std::string log = ReadFileBytes(temp.Join("talviren.log"));
  EXPECT_NE(log.find(">> Writing Birthday Greeting to: [ Karin Lindqvist ]"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Thank You for Using this Program"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1B'), std::string::npos) << "no escape sequences in the log";
  EXPECT_TRUE(fs::is_regular_file(temp.Join("RA/TXTFILES/TODAYBIR.ASC")));

  // The bad night: the same command on the same board, with the user file gone.
  fs::remove(temp.Join("RA/USERS.BBS"));
  auto bad = testutil::RunProgram({"/bin/sh", "-c", command}, ".");
  EXPECT_EQ(bad.exit_status, 1) << bad.output;
  EXPECT_NE(bad.output.find("talviren: the user file cannot be opened"), std::string::npos)
      << "the problem goes to cron's mail: " << bad.output;
  log = ReadFileBytes(temp.Join("talviren.log"));
  // The search respects case and includes the colon and blank, so it finds the program's problem
  // messages but not a banner that starts with "TALVIREN :".
  EXPECT_EQ(log.find("talviren: "), std::string::npos) << "and not into the log: " << log;
  EXPECT_NE(log.find("Thank You for Using this Program"), std::string::npos) << log;
}

}  // namespace
