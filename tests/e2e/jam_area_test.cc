// Greetings into the board's message areas from end to end: the sample board's MESSAGES.RA
// names a JAM area (number 301) and the Hudson main board, and talviren runs with the board's
// second configuration, jamarea.cfg, which sends the greetings to the area GREETING_BOARD names.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testutil/lock_holder.h"
#include "testutil/run_program.h"
#include "testutil/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFileBytes;
using testutil::RunProgram;
using testutil::WriteFileBytes;

// Has the sampleboard tool generate a board, runs talviren on it with jamarea.cfg, and judges the
// result by the program's output, by the msgread tool and by comparing file contents before and
// after. Tests change the board first, through Configure or by editing files, and then call Run.
// The number of users with a birthday today comes from the generator, so it is taken from the
// program's own lines and the base is checked against that count. Some tests compare the day
// before and after, and skip when midnight passed between runs.
std::string Tool(const std::string& name) { return testutil::BuildDir() + "/tools/" + name; }
std::string Talviren() { return testutil::BuildDir() + "/lister/run/talviren"; }

// The day of the year is enough to notice midnight between two nearby readings; even New Year's
// Eve shows, as the value falls from 364 or 365 to 0.
int Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_yday;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Extensions of the four files that make up one JAM base. Added to JamBase(), they give the files
// to remove and the files strace should watch.
const char* const kJamExtensions[] = {".JHR", ".JDT", ".JDX", ".JLR"};

// The names a run greeted or found greeted already, from its lines.
std::vector<std::string> NamesOfToday(const std::string& output) {
  std::vector<std::string> names;
  for (const std::string start :
       {">> Writing Birthday Greeting to: [ ", ">> Already greeted today: [ "}) {
    // Two passes over the output: names of greetings written come first, then those found already
    // there, so the result is not in the order of the lines. After a run that was completed by a
    // second one, the second run's names still cover all of today's users.
    for (size_t at = output.find(start); at != std::string::npos; at = output.find(start, at + 1)) {
      const size_t from = at + start.size();
      names.push_back(output.substr(from, output.find(" ]", from) - from));
    }
  }
  return names;
}

struct Board {
  testutil::TempDir dir;

  // Uses EXPECT because GoogleTest's ASSERT macros cannot be used in a constructor. If the
  // generator fails, the test goes on and its later checks fail too. Options such as --users and
  // --seed are passed on after the directory.
  explicit Board(const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = {Tool("sampleboard"), dir.path()};
    argv.insert(argv.end(), options.begin(), options.end());
    const auto made = RunProgram(argv, ".");
    EXPECT_EQ(made.exit_status, 0) << made.output;
  }
  std::string Path(const std::string& name) const { return dir.Join(name); }
  std::string JamBase() const { return Path("RA/JAM/BIRTHDAY"); }

  // jamarea.cfg with `extra` lines at its end, so that they win.
  void Configure(const std::string& extra) const {
    // Lines pile up over several calls and the last one for a key counts. Call it before Run,
    // which copies the file when started from another directory.
    WriteFileBytes(Path("jamarea.cfg"), ReadFileBytes(Path("jamarea.cfg")) + extra);
  }
  // Without `from` the program runs in the board's directory. Otherwise it runs in a subdirectory
  // that gets a fresh copy of the configuration, overwriting one from an earlier run. The C: paths
  // in it lead to the same board either way, through TALVIREN_DRIVE_C.
  testutil::ProgramResult Run(const std::string& from = "") const {
    const std::string cwd = from.empty() ? dir.path() : Path(from);
    if (!from.empty()) {
      fs::create_directories(cwd);
      fs::copy_file(Path("jamarea.cfg"), cwd + "/jamarea.cfg",
                    fs::copy_options::overwrite_existing);
    }
    return RunProgram({Talviren(), "jamarea.cfg"}, cwd, {{"TALVIREN_DRIVE_C", dir.path()}});
  }
  testutil::ProgramResult JamCheck() const {
    return RunProgram({Tool("msgread"), "--jam", "--check", JamBase()}, ".");
  }
  std::string JamList() const {
    return RunProgram({Tool("msgread"), "--jam", JamBase()}, ".").output;
  }
  std::string HudsonList() const {
    return RunProgram({Tool("msgread"), Path("RA/MSGBASE")}, ".").output;
  }
  // Snapshot of a directory tree as path and contents. Comparing two of them shows changed, added
  // and removed files, but not empty directories. The directory must exist, or the iterator
  // throws.
  std::map<std::string, std::string> Files(const std::string& under) const {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(Path(under))) {
      if (item.is_regular_file()) files[item.path().string()] = ReadFileBytes(item.path());
    }
    return files;
  }
};

TEST(JamArea, GreetingsGoToTheJamAreaPastTheHudsonBoardsOncePerDay) {
  Board board;
  // Read before the first run, to be compared with the same stretch of the file afterwards.
  const std::string before = ReadFileBytes(board.JamBase() + ".JHR");
  const auto hudson = board.Files("RA/MSGBASE");
  const int day = Today();
  const auto first = board.Run();
  ASSERT_EQ(first.exit_status, 0) << first.output;
  const size_t today = Occurrences(first.output, ">> Writing Birthday Greeting to: ");
  // At least three of the sample board's users have their birthday today, so the comparisons with
  // `today` below cannot pass on an empty run.
  EXPECT_GE(today, 3u) << first.output;
  const auto check = board.JamCheck();
  EXPECT_EQ(check.exit_status, 0) << check.output;
  const std::string list = board.JamList();
  EXPECT_EQ(Occurrences(list, "Subject: Happy Birthday Greeting!"), today) << list;
  EXPECT_NE(list.find("#1  "), std::string::npos);
  EXPECT_NE(list.find("To: Karin Lindqvist  Subject: Happy Birthday Greeting!"), std::string::npos);
  // The message that was there stays as it was; the Hudson base is not touched.
  EXPECT_EQ(ReadFileBytes(board.JamBase() + ".JHR").substr(24, before.size() - 24),
            before.substr(24));
  EXPECT_EQ(board.Files("RA/MSGBASE"), hudson);
  EXPECT_TRUE(fs::exists(board.Path("RA/TXTFILES/ALLBIRTH.ANS")));

  const auto after_first = board.Files("RA/JAM");
  const auto second = board.Run();
  if (day != Today()) GTEST_SKIP() << "the runs crossed midnight";
  EXPECT_EQ(second.exit_status, 0) << second.output;
  EXPECT_EQ(Occurrences(second.output, ">> Already greeted today: "), today) << second.output;
  EXPECT_EQ(second.output.find(">> Writing Birthday Greeting"), std::string::npos);
  EXPECT_EQ(board.Files("RA/JAM"), after_first);
}

TEST(JamArea, AnAreaWithoutFilesIsMadeAtItsFirstGreeting) {
  Board board;
  // All four files go, and the area's old message with them. A base with only some of its files is
  // refused instead, as the case of the missing .JDX file shows.
  for (const char* extension : kJamExtensions) fs::remove(board.JamBase() + extension);
  const auto run = board.Run();
  ASSERT_EQ(run.exit_status, 0) << run.output;
  const size_t today = Occurrences(run.output, ">> Writing Birthday Greeting to: ");
  for (const char* extension : kJamExtensions) {
    EXPECT_TRUE(fs::is_regular_file(board.JamBase() + extension)) << extension;
  }
  EXPECT_EQ(ReadFileBytes(board.JamBase() + ".JLR"), "");
  const auto check = board.JamCheck();
  EXPECT_EQ(check.exit_status, 0) << check.output;
  // Exactly `today` messages and not one more, since nothing but the new greetings is in the newly
  // made base.
  EXPECT_NE(check.output.find("consistent: " + std::to_string(today) + " messages"),
            std::string::npos)
      << check.output;
}

TEST(JamArea, AHudsonAreaOfMessagesRaIsItsBoard) {
  Board board;
  // The number is looked up as an area in MESSAGES.RA, whose entry says that area 1 is in the
  // Hudson base; the JAM files must then stay untouched.
  board.Configure("GREETING_BOARD=1\r\n");
  const auto jam = board.Files("RA/JAM");
  const auto run = board.Run();
  ASSERT_EQ(run.exit_status, 0) << run.output;
  const std::string list = board.HudsonList();
  const size_t today = Occurrences(run.output, ">> Writing Birthday Greeting to: ");
  EXPECT_GE(today, 3u) << run.output;
  // One message was on board 1 before the run, hence 1 + today. The two spaces after the number
  // keep boards 10 to 19 and 100 to 199 from matching.
  EXPECT_EQ(Occurrences(list, "board 1  "), 1 + today) << list;
  EXPECT_EQ(Occurrences(list, "Subject: Happy Birthday Greeting!"), today) << list;
  EXPECT_EQ(board.Files("RA/JAM"), jam);
}

TEST(JamArea, AnAreaThatCannotBeHadTurnsGreetingsOff) {
  const struct {
    const char* name;
    // Lambdas without captures convert to this plain function pointer. Board is const here because
    // the damage is done to files on disk and not to the object.
    void (*damage)(const Board&);
    const char* line;
  } cases[] = {
      {"no such area", [](const Board& b) { b.Configure("GREETING_BOARD=302\r\n"); },
       "RA\\MESSAGES.RA holds no message area 302!"},
      {"a Hudson area past 200",
       [](const Board& b) {
         std::string areas = ReadFileBytes(b.Path("RA/MESSAGES.RA"));
         // Records are 224 bytes long, so this is byte 47 of the second one, at 271 in the file.
         // The area keeps its number 301, but the Hudson base has only boards 1 to 200, so the
         // greeting must be refused.
         areas[224 + 47] = 0;  // area 301 kept in the Hudson base
         WriteFileBytes(b.Path("RA/MESSAGES.RA"), areas);
       },
       "!! Greeting Board 301 is not a board of 1 to 200!"},
      {"MESSAGES.RA not whole",
       [](const Board& b) {
         // One byte too many is enough: the size is then no multiple of 224, and the file is
         // rejected although its records are unchanged.
         WriteFileBytes(b.Path("RA/MESSAGES.RA"), ReadFileBytes(b.Path("RA/MESSAGES.RA")) + "x");
       },
       "RA\\MESSAGES.RA is not whole (no multiple of 224 bytes)!"},
      {"no MESSAGES.RA", [](const Board& b) { fs::remove(b.Path("RA/MESSAGES.RA")); },
       "RA\\MESSAGES.RA cannot be read!"},
      {"no CONFIG.RA", [](const Board& b) { fs::remove(b.Path("RA/CONFIG.RA")); },
       "RA\\CONFIG.RA cannot be read!"},
      {"an older CONFIG.RA",
       [](const Board& b) { WriteFileBytes(b.Path("RA/CONFIG.RA"), std::string("\x50\x01", 2)); },
       "RA\\CONFIG.RA is of an older layout (VersionID 0150H)!"},
      {"a JAM file missing", [](const Board& b) { fs::remove(b.JamBase() + ".JDX"); },
       "!! Message Base: the area's file C:\\RA\\JAM\\BIRTHDAY.JDX is missing!"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    Board board;
    one.damage(board);
    // Taken after the damage, so the comparisons below show only what the run itself did,
    // including that it did not put a missing file back.
    const auto jam = board.Files("RA/JAM");
    const auto hudson = board.Files("RA/MSGBASE");
    const auto run = board.Run();
    EXPECT_EQ(run.exit_status, 1) << run.output;
    EXPECT_NE(run.output.find(one.line), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("!! Birthday Messages will NOT be sent!"), std::string::npos);
    // The line break in front makes sure that the summary begins a line of its own.
    EXPECT_NE(run.output.find("\ntalviren: "), std::string::npos) << "the summary on stderr";
    EXPECT_EQ(board.Files("RA/JAM"), jam);
    EXPECT_EQ(board.Files("RA/MSGBASE"), hudson);
    // Status 1 concerns the greetings only: the listing is still produced in every one of these
    // cases.
    EXPECT_TRUE(fs::exists(board.Path("RA/TXTFILES/ALLBIRTH.ANS")));
    EXPECT_FALSE(fs::exists(board.Path("greetemp.bbs")));
  }
}

TEST(JamArea, TheLockOnTheFirstByteOfTheHeaderFileIsWaitedFor) {
  {
    Board board;
    board.Configure("BASE_LOCK_WAIT=1\r\n");
    const auto jam = board.Files("RA/JAM");
    testutil::LockHolder other(board.JamBase() + ".JHR", 0);
    ASSERT_TRUE(other.ready());
    const auto run = board.Run();
    EXPECT_EQ(run.exit_status, 1) << run.output;
    EXPECT_NE(run.output.find("waiting up to 1 second.."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("!! Message Base: in use by another program for 1 second!"),
              std::string::npos);
    EXPECT_EQ(board.Files("RA/JAM"), jam);
  }
  Board board;
  board.Configure("BASE_LOCK_WAIT=10\r\n");
  // Released after one second while the run may wait ten, so here the greetings are late but
  // complete.
  testutil::LockHolder other(board.JamBase() + ".JHR", 0, /*release_after_ms=*/1000);
  ASSERT_TRUE(other.ready());
  const auto run = board.Run();
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(run.output.find("waiting up to 10 seconds.."), std::string::npos) << run.output;
  EXPECT_GE(Occurrences(run.output, ">> Writing Birthday Greeting to: "), 3u);
  EXPECT_EQ(board.JamCheck().exit_status, 0);
}

TEST(JamArea, TwoRunsAtOnceGreetEveryUserOnce) {
  for (const char* seed : {"3", "4", "5"}) {
    SCOPED_TRACE(seed);
    // With 4000 users many birthdays fall on the same day, which gives the two runs many chances
    // to collide; another seed gives another set of users.
    Board board({"--users", "4000", "--seed", seed});
    const int day = Today();
    testutil::ProgramResult first, second;
    std::thread other([&] { second = board.Run("run2"); });
    first = board.Run("run1");
    other.join();
    if (day != Today()) GTEST_SKIP() << "the runs crossed midnight";
    EXPECT_EQ(first.exit_status, 0) << first.output;
    EXPECT_EQ(second.exit_status, 0) << second.output;
    const std::string both = first.output + second.output;
    const size_t written = Occurrences(both, ">> Writing Birthday Greeting to: ");
    // Both runs go through the same users, so each greeting written by one must be reported as
    // already there by the other. The totals are equal however the work was divided.
    EXPECT_EQ(written, Occurrences(both, ">> Already greeted today: "));
    const std::string list = board.JamList();
    EXPECT_EQ(Occurrences(list, "Subject: Happy Birthday Greeting!"), written) << list;
    std::map<std::string, int> greeted;
    for (size_t at = list.find("To: "); at != std::string::npos; at = list.find("To: ", at + 1)) {
      // The key is the text from "To: " up to the two spaces before "Subject", for example "To:
      // Karin Lindqvist". Every listed message is counted, including the area's old one, which is
      // addressed to All and left out of the check below.
      ++greeted[list.substr(at, list.find("  Subject", at) - at)];
    }
    for (const auto& [name, count] : greeted) {
      if (name != "To: All") {
        EXPECT_EQ(count, 1) << name;
      }
    }
    const auto check = board.JamCheck();
    EXPECT_EQ(check.exit_status, 0) << check.output;
  }
}

// A SIGTERM or a SIGKILL at each of the four writes of each of the first two postings (strace
// delivers it as the write starts). A SIGTERM waits for the posting's last write, so the next run
// finds nothing to mend; after a SIGKILL the next run mends the tail. Either way the base then
// passes the check, the area's old message is unchanged and every user has one greeting.
TEST(JamArea, AStopAtAnyWriteLeavesABaseTheNextRunCompletes) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
  const int writes_per_posting = 4;
  // strace wants the signal by name, while the result of the run gives its number.
  const std::pair<const char*, int> signals[] = {{"SIGTERM", SIGTERM}, {"SIGKILL", SIGKILL}};
  int repaired = 0;
  for (const auto& [signal, number] : signals) {
    // Writes 1 to 4 fall in the first posting and 5 to 8 in the second, so with both signals there
    // are 16 trials, each on a board of its own.
    for (int write = 1; write <= 2 * writes_per_posting; ++write) {
      SCOPED_TRACE(std::string(signal) + " at write " + std::to_string(write));
      Board board;
      // The old message's part of the header file, without the first 24 bytes, which change with
      // each posting.
      const std::string old = ReadFileBytes(board.JamBase() + ".JHR").substr(24);
      const int day = Today();
      std::vector<std::string> argv = {"/usr/bin/strace", "-qq", "-o", "/dev/null"};
      for (const char* extension : kJamExtensions) {
        argv.insert(argv.end(), {"-P", board.JamBase() + extension});
      }
      argv.insert(argv.end(), {"-e", "trace=pwrite64", "-e",
                               "inject=pwrite64:signal=" + std::string(signal) +
                                   ":when=" + std::to_string(write),
                               Talviren(), "jamarea.cfg"});
      // The leak check of the sanitizer build cannot run under strace.
      const auto stopped =
          RunProgram(argv, board.dir.path(),
                     {{"TALVIREN_DRIVE_C", board.dir.path()}, {"ASAN_OPTIONS", "detect_leaks=0"}});
      EXPECT_EQ(stopped.signal, number) << stopped.output;
      const auto next = board.Run();
      if (day != Today()) GTEST_SKIP() << "the runs crossed midnight";
      EXPECT_EQ(next.exit_status, 0) << next.output;
      if (number == SIGTERM) {
        EXPECT_EQ(next.output.find("repaired"), std::string::npos) << next.output;
      }
      // The comparison yields 0 or 1, so this counts the trials in which the next run reported a
      // repair.
      repaired += next.output.find("!! Message Base: repaired") != std::string::npos;
      const auto check = board.JamCheck();
      EXPECT_EQ(check.exit_status, 0) << check.output;
      EXPECT_EQ(ReadFileBytes(board.JamBase() + ".JHR").substr(24, old.size()), old);
      const std::string list = board.JamList();
      // The next run reports every user of today, either as greeted now or as found greeted, so
      // its lines give the full list even when the stopped run had already done some of the work.
      const std::vector<std::string> names = NamesOfToday(next.output);
      EXPECT_GE(names.size(), 3u) << next.output;
      EXPECT_EQ(Occurrences(list, "Subject: Happy Birthday Greeting!"), names.size()) << list;
      for (const std::string& name : names) {
        EXPECT_EQ(Occurrences(list, "To: " + name + "  Subject"), 1u) << list;
      }
    }
  }
  // At least four of the eight SIGKILL trials must report a repair; the SIGTERM trials add
  // nothing, as checked above. The limit is below eight because a kill at some writes may leave
  // nothing to mend.
  EXPECT_GE(repaired, 4) << "a SIGKILL after a posting's header leaves a tail to mend";
}

TEST(JamArea, TheCheckShowsTheArea) {
  Board board;
  const auto check = RunProgram({Talviren(), "--check", "jamarea.cfg"}, board.dir.path(),
                                {{"TALVIREN_DRIVE_C", board.dir.path()}});
  EXPECT_EQ(check.exit_status, 0) << check.output;
  EXPECT_NE(check.output.find("value RA_PATH=C:\\RA\n"), std::string::npos) << check.output;
  EXPECT_NE(check.output.find("value greeting area 301 \"Birthday greetings\": JAM base "
                              "C:\\RA\\JAM\\BIRTHDAY ("),
            std::string::npos)
      << check.output;
  EXPECT_NE(check.output.find("ok JAM base file C:\\RA\\JAM\\BIRTHDAY.JLR ("), std::string::npos);
  EXPECT_NE(check.output.find("ok JAM base C:\\RA\\JAM\\BIRTHDAY: consistent"), std::string::npos);
  EXPECT_EQ(check.output.find("MSGHDR.BBS"), std::string::npos) << "no Hudson rows for JAM";

  std::string headers = ReadFileBytes(board.JamBase() + ".JHR");
  // Sets the low byte of the count in the header file, so that it no longer agrees with the
  // messages really there.
  headers[12] = 5;  // ActiveMsgs
  WriteFileBytes(board.JamBase() + ".JHR", headers);
  WriteFileBytes(board.Path("jamarea.cfg"),
                 ReadFileBytes(board.Path("jamarea.cfg")) + "GREETING_BOARD=1\r\n");
  const auto hudson = RunProgram({Talviren(), "--check", "jamarea.cfg"}, board.dir.path(),
                                 {{"TALVIREN_DRIVE_C", board.dir.path()}});
  // The JAM base is already damaged at this point, yet the check passes: it looks at the area the
  // greetings go to, which is now area 1 in the Hudson base.
  EXPECT_EQ(hudson.exit_status, 0) << hudson.output;
  EXPECT_NE(hudson.output.find("value greeting area 1 \"Main message area\": Hudson board 1"),
            std::string::npos)
      << hudson.output;
  EXPECT_NE(hudson.output.find("MSGHDR.BBS"), std::string::npos);

  // The file now ends with GREETING_BOARD=1 and GREETING_BOARD=301. The last line counts, so the
  // check turns back to the damaged JAM area and has to report it.
  WriteFileBytes(board.Path("jamarea.cfg"),
                 ReadFileBytes(board.Path("jamarea.cfg")) + "GREETING_BOARD=301\r\n");
  const auto damaged = RunProgram({Talviren(), "--check", "jamarea.cfg"}, board.dir.path(),
                                  {{"TALVIREN_DRIVE_C", board.dir.path()}});
  EXPECT_EQ(damaged.exit_status, 1) << damaged.output;
  EXPECT_NE(damaged.output.find("problem JAM base C:\\RA\\JAM\\BIRTHDAY: not consistent: .JHR "
                                "counts 5 active messages"),
            std::string::npos)
      << damaged.output;
}

}  // namespace
