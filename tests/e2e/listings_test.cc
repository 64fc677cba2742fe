// talviren end to end on a small board: the six listing files, compared byte for byte with
// listings that this test builds from the board's users by its own model of the format.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dos/clock.h"
#include "testutil/run_program.h"
#include "testutil/temp_dir.h"

namespace {

// Byte offsets within one user record. The name, handle and birth date offsets point at the length
// byte of a counted string, with its text starting one byte later; the group is a plain byte.
constexpr size_t kUserRecordSize = 1016;
constexpr size_t kNameOffset = 0;
constexpr size_t kHandleOffset = 266;
constexpr size_t kGroupOffset = 485;
constexpr size_t kBirthDateOffset = 896;

// Indexed by month - 1, so month 0 must be kept away from it, as AddLine does.
const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// The listing colours of the configuration below, as ANSI parameters.
constexpr char kTitleParameters[] = "1;33;40";  // 14
constexpr char kNameParameters[] = "1;36;40";   // 11
constexpr char kDotParameters[] = "0;34;40";    // 1
// A DOS colour is background * 16 + foreground: 79 is 4 * 16 + 15, red (ANSI 41) behind bright
// white (ANSI 1;37). These strings must change together with the colour lines in ConfigFile.
constexpr char kDateParameters[] = "1;37;41";   // 79

struct User {
  std::string name;
  int month;  // 0 for a user without a birth date
  int day;
};

// One listing line before formatting. The comparison with the board's date is made once, in
// ListedOf, so that the marker and the choice of the daily entries rest on the same flag.
struct Listed {
  std::string name;
  int month;
  std::string day_text;
  bool today;
};

// Writes the length as one byte and the text after it, so "Sysop" becomes a 5 and five letters.
// The text must stay under 256 bytes and end within the record, since replace would otherwise
// lengthen the string and shift the records behind it.
void PutCounted(std::string& record, size_t offset, const std::string& text) {
  record[offset] = static_cast<char>(text.size());
  record.replace(offset + 1, text.size(), text);
}

// Starts from zero bytes, so fields not set here read as zero or as empty strings. A user without
// a birth date gets "00-00-71".
std::string UserRecord(const User& user) {
  std::string record(kUserRecordSize, '\0');
  PutCounted(record, kNameOffset, user.name);
  PutCounted(record, kHandleOffset, "h" + user.name.substr(0, 5));
  record[kGroupOffset] = 3;
  char date[16];
  std::snprintf(date, sizeof date, "%02d-%02d-71", user.month, user.day);
  PutCounted(record, kBirthDateOffset, date);
  return record;
}

std::string Esc(const std::string& parameters) { return "\x1b[" + parameters + "m"; }

// A text centred in the 79 columns of a listing line: the start column is 40 less half the
// length (halves rounded up), at least 1; the line is cut or filled to 79.
std::string Centered(const std::string& text) {
  // A title of 34 characters gives 40 - 17 = 23, so 22 blanks go before it. From 79 characters on
  // the difference is 0 or less, and the lower limit of 1 keeps the blank count from going
  // negative.
  const int start = std::max(1, 40 - static_cast<int>((text.size() + 1) / 2));
  std::string line = std::string(static_cast<size_t>(start - 1), ' ') + text;
  line.resize(79, ' ');
  return line;
}

// The two renderings of one listing, built side by side so that both receive the same entries in
// the same order.
struct Expected {
  std::string ans;
  std::string asc;
};

// The two headers differ in more than colour: the .ANS one words its product line differently,
// clears the screen and has a rule of 72 characters where the .ASC one has 71.
Expected Header(const std::string& title) {
  Expected out;
  out.asc = "\x0c\r\n" + Centered("Created by : TALVIREN.EXE Version 2.01 by Kalvo INC.") + "\r\n" +
            Centered(title) + "\r\n" + Centered(std::string(71, '\xc4')) + "\r\n";
  out.ans = "\x0c\x1b[2J\r\n" + Esc("1;33;44") + "\x1b[1;1H" +
            Centered("Created by : TALVIREN Ver 2.01 by Kalvo INC.") + "\r\n" + Esc("37;40") +
            Esc(kTitleParameters) + Centered(title) + "\r\n" + Centered(std::string(72, '\xc4')) +
            "\r\n";
  return out;
}

void AddLine(Expected& out, const Listed& entry) {
  // Both forms are 14 characters wide, so the names line up in column 15 with or without the
  // marker.
  const std::string marker = entry.today ? ">> Today! >>  " : std::string(14, ' ');
  // Dots fill the name to 40 characters: "Sysop" gets 35. A name over 40 would wrap the unsigned
  // subtraction to a huge count.
  const std::string dots(40 - entry.name.size(), '.');
  // A month outside 1 to 12 prints as no name at all, which leaves " 00" for the user without a
  // birth date.
  const std::string date =
      std::string(entry.month >= 1 && entry.month <= 12 ? kMonthNames[entry.month - 1] : "") + " " +
      entry.day_text;
  out.asc += marker + entry.name + dots + date + "\r\n";
  out.ans += Esc("0") + (entry.today ? Esc("1;5;35;40") + marker + Esc("0") : marker) +
             Esc(kNameParameters) + entry.name + Esc(kDotParameters) + dots + Esc(kDateParameters) +
             date + "\x1b[K\r\n";
}

// The closing colour reset goes only into the .ANS text, after the last entry. An empty list
// yields the header and, in the .ANS text, that reset.
Expected Listing(const std::string& title, const std::vector<Listed>& entries) {
  Expected out = Header(title);
  for (const Listed& entry : entries) AddLine(out, entry);
  out.ans += Esc("0;37;40");
  return out;
}

// Names sort by the text from their first blank on (a one-word name by itself), by byte.
std::string SortKey(const std::string& name) {
  // The key keeps its blank: "Anna Berg" sorts as " Berg" but "Sysop" as "Sysop". A blank is a
  // lower byte than a letter, so these two-word names come before the one-word name.
  const size_t blank = name.find(' ');
  return blank == std::string::npos ? name : name.substr(blank);
}

// The upper-case C:\BBS and C:\TXTFILES name directories that the test creates as bbs and
// txtfiles, so the run also depends on names being found whatever their case.
std::string ConfigFile() {
  const char* lines[] = {
      "; test board",
      "BBSNAME=Test Board",
      "SYSOP_NAME=The Sysop",
      "DO_GREETINGS=N",
      "USER_PATH=C:\\BBS",
      "LIST_NAME=NAME",
      "MONTH_DAY=C:\\TXTFILES\\MONTHBIR",
      "TOTAL_LIST=C:\\TXTFILES\\TOTALBIR",
      "DAILY_LIST=C:\\TXTFILES\\TODAYBIR",
      "TITLE_COLOR=14",
      "NAME_COLOR=11",
      "DOT_COLOR=1",
      "DATE_COLOR=79",
  };
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// Keeps the date with the users made from it, so the expected listings are worked out for that day
// and not from a later reading of the clock.
struct Board {
  std::vector<User> users;
  dos::DateTime today;
};

Board MakeBoard(const dos::DateTime& today) {
  const int month = today.month;
  const int day = today.day;
  // Stays within 1 to 28, which exists in every month, and never equals today: 5 gives 6, 28 gives
  // 1, 31 gives 4.
  const int other_day = day % 28 + 1;
  const int next_month = month % 12 + 1;
  // Two users have their birthday today, two more on another day of this month, one next month and
  // one none. The size checks in the test rely on this mix.
  return Board{{
                   {"Olli Virtanen", month, day},
                   {"Anna Berg", month, other_day},
                   {"Pekka Salo", next_month, day},
                   {"Maija Aalto", month, day},
                   {"Sysop", month, other_day},
                   {"Jussi Kivi", 0, 0},
               },
               today};
}

// The day is kept as two digits, "05" for 5. The user with month 0 and day 0 can never match
// today.
Listed ListedOf(const User& user, const dos::DateTime& today) {
  char day_text[4];
  std::snprintf(day_text, sizeof day_text, "%02d", user.day);
  return Listed{user.name, user.month, day_text,
                user.month == today.month && user.day == today.day};
}

TEST(ListingsEndToEnd, ARunWritesTheSixListingFilesByteForByte) {
  const std::string talviren = testutil::BuildDir() + "/lister/run/talviren";
  ASSERT_TRUE(std::filesystem::exists(talviren)) << talviren;

  testutil::TempDir dir;
  std::filesystem::create_directory(dir.Join("bbs"));
  std::filesystem::create_directory(dir.Join("txtfiles"));
  testutil::WriteFileBytes(dir.Join("talviren.cfg"), ConfigFile());

  // A run that straddles midnight would list another day than the board was made for; then
  // the board is made again for the new day and the run repeated.
  Board board;
  testutil::ProgramResult result;
  for (int attempt = 0; attempt < 2; ++attempt) {
    board = MakeBoard(dos::Now());
    std::string users;
    for (const User& user : board.users) users += UserRecord(user);
    testutil::WriteFileBytes(dir.Join("bbs/USERS.BBS"), users);
    result = testutil::RunProgram({talviren}, dir.path(), {{"TALVIREN_DRIVE_C", dir.path()}});
    const dos::DateTime after = dos::Now();
    if (after.day == board.today.day && after.month == board.today.month) break;
  }
  ASSERT_EQ(result.exit_status, 0) << result.output;

  std::vector<Listed> all;
  for (const User& user : board.users) all.push_back(ListedOf(user, board.today));
  std::vector<Listed> complete = all;
  std::sort(complete.begin(), complete.end(),
            [](const Listed& a, const Listed& b) { return SortKey(a.name) < SortKey(b.name); });
  std::vector<Listed> monthly;
  std::copy_if(all.begin(), all.end(), std::back_inserter(monthly),
               [&](const Listed& e) { return e.month == board.today.month; });
  // The monthly list starts from the file order, and the stable sort keeps it among equal days: on
  // the 5th it runs Olli, Maija, Anna, Sysop.
  std::stable_sort(monthly.begin(), monthly.end(), [](const Listed& a, const Listed& b) {
    return std::stoi(a.day_text) < std::stoi(b.day_text);
  });
  // Copied from the sorted list, so today's users come in name order: Maija Aalto before Olli
  // Virtanen.
  std::vector<Listed> daily;
  std::copy_if(complete.begin(), complete.end(), std::back_inserter(daily),
               [](const Listed& e) { return e.today; });
  ASSERT_EQ(daily.size(), 2u);
  ASSERT_EQ(monthly.size(), 4u);

  struct File {
    const char* base;
    Expected expected;
  } files[] = {
      {"TOTALBIR", Listing("Complete Birthday Listing on Test Board", complete)},
      {"MONTHBIR", Listing("Birthdays this Month on Test Board", monthly)},
      {"TODAYBIR", Listing("Test Board Wishes a Very Happy Birthday to the Following", daily)},
  };
  for (const File& file : files) {
    const std::string path = dir.Join(std::string("txtfiles/") + file.base);
    EXPECT_EQ(testutil::ReadFileBytes(path + ".ANS"), file.expected.ans) << file.base;
    EXPECT_EQ(testutil::ReadFileBytes(path + ".ASC"), file.expected.asc) << file.base;
  }
  // The program runs with the temporary directory as its working directory, so work files left
  // behind under these names would show up there.
  for (const char* work_file : {"kalvoall.bd", "kalvo.dat", "kalvoday.bd"}) {
    EXPECT_FALSE(std::filesystem::exists(dir.Join(work_file))) << work_file;
  }
}

// Starts talviren in `dir` with drive C: there and its output thrown away, and kills it after
// `delay_us` microseconds (when it is still running). True when the kill stopped it.
bool RunAndKill(const std::string& dir, int delay_us) {
  const std::string talviren = testutil::BuildDir() + "/lister/run/talviren";
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TALVIREN_DRIVE_C", dir.c_str(), 1);
    execl(talviren.c_str(), talviren.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves without running the exit handlers the child
    // inherited from the test program.
    _exit(127);
  }
  struct timespec pause {};
  pause.tv_sec = delay_us / 1000000;
  // The nanoseconds must stay below one second, hence the split: 1500000 microseconds become 1 s
  // and 500000000 ns.
  pause.tv_nsec = static_cast<long>(delay_us % 1000000) * 1000;
  nanosleep(&pause, nullptr);
  // The child has not been waited for yet, so its pid cannot have passed to another process, even
  // if it has already ended.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status);
}

// Keyed by file name, so comparing two results checks the set of files as well as their bytes.
std::map<std::string, std::string> FilesIn(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    files[entry.path().filename().string()] = testutil::ReadFileBytes(entry.path().string());
  }
  return files;
}

// A run killed at any moment leaves each listing as yesterday's or as the whole new one, and
// the next run leaves the new listings and no temporary file.
TEST(ListingsEndToEnd, ARunKilledAnywhereLeavesEachListingOldOrWhole) {
  testutil::TempDir temp;
  auto made = testutil::RunProgram(
      {testutil::BuildDir() + "/tools/sampleboard", temp.path(), "--users", "3000", "--seed", "9"},
      ".");
  ASSERT_EQ(made.exit_status, 0) << made.output;
  const std::string listings = temp.Join("RA/TXTFILES");
  auto run = testutil::RunProgram({testutil::BuildDir() + "/lister/run/talviren"}, temp.path(),
                                  {{"TALVIREN_DRIVE_C", temp.path()}});
  ASSERT_EQ(run.exit_status, 0) << run.output;
  // The undisturbed run gives the reference for each later comparison.
  const std::map<std::string, std::string> whole = FilesIn(listings);
  ASSERT_EQ(whole.size(), 6u);

  // The fixed seed repeats the same delays, though where a kill lands still depends on the
  // machine's speed.
  std::mt19937 random(22);
  int stopped = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const auto& [name, bytes] : whole) {
      testutil::WriteFileBytes(listings + "/" + name, "yesterday's " + name);
    }
    // Delays run from 0 to 59999 microseconds; a run that finishes earlier adds 0.
    stopped += RunAndKill(temp.path(), static_cast<int>(random() % 60000));
    for (const auto& [name, bytes] : FilesIn(listings)) {
      if (!whole.contains(name)) continue;  // a temporary file the next run removes
      EXPECT_TRUE(bytes == "yesterday's " + name || bytes == whole.at(name)) << name;
    }
    run = testutil::RunProgram({testutil::BuildDir() + "/lister/run/talviren"}, temp.path(),
                               {{"TALVIREN_DRIVE_C", temp.path()}});
    ASSERT_EQ(run.exit_status, 0) << run.output;
    // Equality of the maps also fails on an extra file, so a leftover temporary file is caught
    // here.
    ASSERT_TRUE(FilesIn(listings) == whole) << "the next run leaves the whole listings alone";
  }
  // Without one run really stopped by the kill, the rounds would have shown nothing about
  // interruption.
  EXPECT_GT(stopped, 0);
}

}  // namespace
