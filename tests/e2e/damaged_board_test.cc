// Damaged boards: the board's files are outside input. Whatever is damaged, a run gives a clear
// message or the runtime error, never a crash or a hang; the user file stays as it was, and the
// message base is either unchanged or longer by whole, consistent messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "testutil/run_program.h"
#include "testutil/temp_dir.h"
#include "testutil/tmux.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFileBytes;
using testutil::WriteFileBytes;

constexpr int kHeaderBytes = 187;
constexpr int kTextRecordBytes = 256;

struct Board {
  std::string dir;
  std::string users() const { return dir + "/RA/USERS.BBS"; }
  std::string base() const { return dir + "/RA/MSGBASE"; }
  std::string base_file(const std::string& name) const { return base() + "/" + name; }
  std::string config() const { return dir + "/talviren.cfg"; }
  std::string listings() const { return dir + "/RA/TXTFILES"; }
};

std::string Tool(const std::string& name) { return testutil::BuildDir() + "/tools/" + name; }
std::string Talviren() { return testutil::BuildDir() + "/lister/run/talviren"; }

void MakeBoard(const Board& board, const std::vector<std::string>& options = {}) {
  std::vector<std::string> argv = {Tool("sampleboard"), board.dir};
  argv.insert(argv.end(), options.begin(), options.end());
  auto made = testutil::RunProgram(argv, ".");
  ASSERT_EQ(made.exit_status, 0) << made.output;
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
  return bytes;
}

// The message base files as they were before a run.
struct BaseSnapshot {
  std::string text, headers, index, to_index;
};

// A FIFO or device is not read: reading it would wait, or never end.
std::string ReadIfRegular(const std::string& path) {
  return fs::is_regular_file(fs::symlink_status(path)) ? ReadFileBytes(path) : "";
}

BaseSnapshot Snapshot(const Board& board) {
  return {
      ReadIfRegular(board.base_file("MSGTXT.BBS")), ReadIfRegular(board.base_file("MSGHDR.BBS")),
      ReadIfRegular(board.base_file("MSGIDX.BBS")), ReadIfRegular(board.base_file("MSGTOIDX.BBS"))};
}

bool StartsWithWhole(const std::string& after, const std::string& before, size_t record) {
  size_t whole = before.size() / record * record;
  return after.size() >= whole && after.compare(0, whole, before, 0, whole) == 0;
}

// Either unchanged, or longer by whole consistent messages: the old whole records stay in place
// and the reader's consistency check passes.
void ExpectBaseSound(const Board& board, const BaseSnapshot& before, const std::string& row) {
  BaseSnapshot after = Snapshot(board);
  if (after.headers == before.headers && after.text == before.text) {
    EXPECT_EQ(after.index, before.index) << row;
    EXPECT_EQ(after.to_index, before.to_index) << row;
    return;
  }
  EXPECT_TRUE(StartsWithWhole(after.headers, before.headers, kHeaderBytes)) << row;
  EXPECT_TRUE(StartsWithWhole(after.text, before.text, kTextRecordBytes)) << row;
  EXPECT_TRUE(StartsWithWhole(after.index, before.index, 3)) << row;
  EXPECT_TRUE(StartsWithWhole(after.to_index, before.to_index, 36)) << row;
  auto check = testutil::RunProgram({Tool("msgread"), "--check", board.base()}, ".");
  EXPECT_EQ(check.exit_status, 0) << row << ": " << check.output;
}

struct Row {
  const char* what;
  std::function<void(const Board&)> damage;
  int exit_status;
  const char* message;  // expected in the log
};

void ReplaceConfig(const Board& board, const std::string& bytes) {
  WriteFileBytes(board.config(), bytes);
}

void TruncateTo(const std::string& path, off_t size) { ASSERT_EQ(truncate(path.c_str(), size), 0); }

const Row kRows[] = {
    {"an empty user file", [](const Board& b) { WriteFileBytes(b.users(), ""); }, 100,
     "Runtime error 100"},
    {"a user file that is a directory",
     [](const Board& b) {
       fs::remove(b.users());
       fs::create_directory(b.users());
     },
     1, "USERS.BBS userfile not found in: "},
    {"a truncated last record",
     [](const Board& b) {
       TruncateTo(b.users(), static_cast<off_t>(fs::file_size(b.users()) - 100));
     },
     100, "Runtime error 100"},
    {"records of random bytes",
     [](const Board& b) { WriteFileBytes(b.users(), RandomBytes(1016 * 40, 7)); }, 0, ".. Done .."},
    {"a configuration of binary bytes",
     [](const Board& b) { ReplaceConfig(b, RandomBytes(4096, 3)); }, 1,
     "Thank You for Using this Program"},
    {"a configuration of NUL bytes",
     [](const Board& b) { ReplaceConfig(b, std::string(4096, '\0')); }, 1,
     "userfile not found in: \\"},
    {"a configuration of one line of 1 MB",
     [](const Board& b) { ReplaceConfig(b, "BBSNAME=" + std::string(1 << 20, 'x') + "\r\n"); }, 1,
     "userfile not found in: \\"},
    {"a configuration of 100,000 lines",
     [](const Board& b) {
       std::string lines;
       for (int i = 0; i < 100000; ++i) lines += "; comment line " + std::to_string(i) + "\r\n";
       ReplaceConfig(b, lines + ReadFileBytes(b.config()));
     },
     0, ".. Done .."},
    {"a greeting file of one 1 MB line",
     [](const Board& b) { WriteFileBytes(b.dir + "/RA/HAPPY.TXT", std::string(1 << 20, 'g')); }, 0,
     ">> Writing Birthday Greeting to: "},
    {"an empty msginfo.bbs", [](const Board& b) { WriteFileBytes(b.base_file("MSGINFO.BBS"), ""); },
     100, "Runtime error 100"},
    {"a msghdr.bbs with a partial record",
     [](const Board& b) {
       WriteFileBytes(b.base_file("MSGHDR.BBS"),
                      ReadFileBytes(b.base_file("MSGHDR.BBS")) + "partial");
     },
     0, ">> Writing Birthday Greeting to: "},
    {"a msgtxt.bbs with a partial record",
     [](const Board& b) {
       WriteFileBytes(b.base_file("MSGTXT.BBS"),
                      ReadFileBytes(b.base_file("MSGTXT.BBS")) + "partial");
     },
     0, ">> Writing Birthday Greeting to: "},
    {"a missing msghdr.bbs", [](const Board& b) { fs::remove(b.base_file("MSGHDR.BBS")); }, 2,
     "Runtime error 2"},
};

TEST(DamagedBoard, EveryRowEndsCleanlyAndKeepsTheBoardSound) {
  for (const Row& row : kRows) {
    testutil::TempDir temp;
    Board board{temp.path()};
    MakeBoard(board);
    row.damage(board);
    std::string users_before =
        fs::is_regular_file(board.users()) ? ReadFileBytes(board.users()) : "";
    BaseSnapshot base_before = Snapshot(board);

    auto result = testutil::RunProgram({Talviren()}, board.dir, {{"TALVIREN_DRIVE_C", board.dir}});

    EXPECT_FALSE(result.timed_out) << row.what;
    EXPECT_EQ(result.signal, 0) << row.what;
    EXPECT_EQ(result.exit_status, row.exit_status) << row.what << "\n" << result.output;
    EXPECT_NE(result.output.find(row.message), std::string::npos) << row.what << "\n"
                                                                  << result.output;
    EXPECT_FALSE(result.group_left_behind) << row.what;
    if (fs::is_regular_file(board.users())) {
      EXPECT_EQ(ReadFileBytes(board.users()), users_before) << row.what;
    }
    ExpectBaseSound(board, base_before, row.what);
  }
}

TEST(DamagedBoard, ReadOnlyListingDirectoryEndsWithAccessDenied) {
  testutil::TempDir temp;
  Board board{temp.path()};
  MakeBoard(board);
  BaseSnapshot base_before = Snapshot(board);
  testutil::ProgramResult result;
  if (geteuid() == 0) {
    // Permissions do not stop root: make the directory a read-only mount of its own.
    std::string script = "mount -t tmpfs -o size=1m,ro tmpfs '" + board.listings() + "' && exec '" +
                         Talviren() + "'";
    result = testutil::RunProgram({"/usr/bin/unshare", "-m", "sh", "-c", script}, board.dir,
                                  {{"TALVIREN_DRIVE_C", board.dir}});
  } else {
    chmod(board.listings().c_str(), 0555);
    result = testutil::RunProgram({Talviren()}, board.dir, {{"TALVIREN_DRIVE_C", board.dir}});
  }
  EXPECT_EQ(result.exit_status, 5) << result.output;
  EXPECT_NE(result.output.find("Runtime error 5 at "), std::string::npos) << result.output;
  ExpectBaseSound(board, base_before, "read-only listing directory");
}

std::vector<std::string> ListingNames() {
  std::vector<std::string> names;
  for (const char* base : {"ALLBIRTH", "MONTHBIR", "TODAYBIR"}) {
    for (const char* ext : {".ANS", ".ASC"}) names.push_back(std::string(base) + ext);
  }
  return names;
}

// A small tmpfs in a private mount namespace stands for a full disk. The directory is filled
// up first, then talviren runs; afterwards the contents are copied out for the checks.
testutil::ProgramResult RunOnFullDisk(const Board& board, const std::string& dir_on_tmpfs,
                                      int free_bytes) {
  std::string copy = board.dir + "/copy";
  std::string script =
      "set -e; cp -r '" + dir_on_tmpfs + "' '" + copy + "'; mount -t tmpfs -o size=256k tmpfs '" +
      dir_on_tmpfs + "'; cp -r '" + copy + "/.' '" + dir_on_tmpfs + "'; " +
      "avail=$(df -B1 --output=avail '" + dir_on_tmpfs + "' | tail -n 1); " + "fill=$((avail - " +
      std::to_string(free_bytes) + ")); " + "[ $fill -gt 0 ] && head -c $fill /dev/zero > '" +
      dir_on_tmpfs + "/filler' || true; " + "set +e; '" + Talviren() + "'; status=$?; rm -f '" +
      dir_on_tmpfs + "/filler'; " + "rm -rf '" + copy + "'; cp -r '" + dir_on_tmpfs + "' '" + copy +
      "'; exit $status";
  return testutil::RunProgram({"/usr/bin/unshare", "-m", "sh", "-c", script}, board.dir,
                              {{"TALVIREN_DRIVE_C", board.dir}});
}

TEST(DamagedBoardAsRoot, FullDiskWhilePostingLeavesTheBaseAsItWas) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root for a private tmpfs mount (unshare -m); CI runs as root";
  testutil::TempDir temp;
  Board board{temp.path()};
  MakeBoard(board);
  // A greeting of many text records outgrows the space the small base files already hold in
  // their last pages.
  std::string long_greeting;
  for (int line = 0; line < 60; ++line) long_greeting += std::string(100, 'h') + "\r\n";
  WriteFileBytes(board.dir + "/RA/HAPPY.TXT", long_greeting);
  BaseSnapshot before = Snapshot(board);
  const std::string info_before = ReadFileBytes(board.base_file("MSGINFO.BBS"));
  auto result = RunOnFullDisk(board, board.base(), 0);
  EXPECT_EQ(result.exit_status, 101) << result.output;
  EXPECT_NE(result.output.find("Runtime error 101 at "), std::string::npos) << result.output;
  Board copied{board.dir};
  fs::remove_all(board.base());
  fs::rename(board.dir + "/copy", board.base());
  ExpectBaseSound(copied, before, "full disk while posting");
  // Byte for byte what it was, the information record included.
  EXPECT_EQ(Snapshot(copied).text, before.text);
  EXPECT_EQ(Snapshot(copied).headers, before.headers);
  EXPECT_EQ(Snapshot(copied).index, before.index);
  EXPECT_EQ(Snapshot(copied).to_index, before.to_index);
  EXPECT_EQ(ReadFileBytes(copied.base_file("MSGINFO.BBS")), info_before);
  // With room again, the greetings go in and the base is consistent.
  auto rerun = testutil::RunProgram({Talviren()}, board.dir, {{"TALVIREN_DRIVE_C", board.dir}});
  EXPECT_EQ(rerun.exit_status, 0) << rerun.output;
  EXPECT_EQ(rerun.output.find("repaired"), std::string::npos) << rerun.output;
  EXPECT_NE(rerun.output.find(">> Writing Birthday Greeting to: "), std::string::npos);
  auto check = testutil::RunProgram({Tool("msgread"), "--check", board.base()}, ".");
  EXPECT_EQ(check.exit_status, 0) << check.output;
}

TEST(DamagedBoardAsRoot, FullDiskWhileWritingListingsEndsWithDiskWriteError) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root for a private tmpfs mount (unshare -m); CI runs as root";
  testutil::TempDir temp;
  Board board{temp.path()};
  MakeBoard(board);
  // Yesterday's listings, which the callers keep seeing.
  for (const std::string& name : ListingNames()) {
    WriteFileBytes(board.listings() + "/" + name, "yesterday's " + name + "\r\n");
  }
  BaseSnapshot before = Snapshot(board);
  auto result = RunOnFullDisk(board, board.listings(), 2000);
  EXPECT_EQ(result.exit_status, 101) << result.output;
  EXPECT_NE(result.output.find("Runtime error 101 at "), std::string::npos) << result.output;
  ExpectBaseSound(board, before, "full disk while writing listings");
  for (const std::string& name : ListingNames()) {
    EXPECT_EQ(ReadFileBytes(board.dir + "/copy/" + name), "yesterday's " + name + "\r\n") << name;
  }
}

// An interrupt in the middle of a long sort ends the program and leaves the terminal in its
// normal modes, with the cursor shown.
TEST(DamagedBoard, InterruptDuringALongSortRestoresTheTerminal) {
  TALVIREN_SKIP_WITHOUT_TMUX();
  using namespace std::chrono_literals;
  testutil::TempDir temp;
  auto made = testutil::RunProgram(
      {Tool("sampleboard"), temp.path(), "--users", "300000", "--seed", "5"}, ".");
  ASSERT_EQ(made.exit_status, 0) << made.output;
  testutil::TmuxSession session(
      "trap : INT; TALVIREN_DRIVE_C=" + testutil::ShellQuote(temp.path()) + " " +
          testutil::ShellQuote(Talviren()) + "; s=$?; stty -a > stty.txt; (exit $s)",
      temp.path());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForText(">> Sorting Users.. Please Wait..", 120s));
  session.SendKey("C-c");
  std::optional<int> status = session.WaitForExit(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 130);
  EXPECT_TRUE(fs::exists(temp.Join("kalvoall.bd"))) << "the interrupt came after the sort";
  std::string modes = ReadFileBytes(temp.Join("stty.txt"));
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
  EXPECT_EQ(testutil::RunCommand("tmux -L " + session.server() +
                                 " display-message -p -t main '#{cursor_flag}'")
                .output,
            "1\n");
}

// ---------------------------------------------------------------------------------------------
// Hostile files, paths and records: special files of the board's names, paths that climb
// above a drive, work files that are symlinks, user names holding terminal controls.

constexpr int kRowTimeLimitSeconds = 20;
constexpr int kUserRecordBytes = 1016;

testutil::ProgramResult RunIn(const Board& board, const std::vector<std::string>& argv) {
  return testutil::RunProgram(argv, board.dir, {{"TALVIREN_DRIVE_C", board.dir}}, {},
                              kRowTimeLimitSeconds);
}

testutil::ProgramResult RunTalvirenOn(const Board& board) { return RunIn(board, {Talviren()}); }

void ExpectEndedInTime(const testutil::ProgramResult& result, const std::string& row) {
  EXPECT_FALSE(result.timed_out) << row;
  EXPECT_EQ(result.signal, 0) << row;
  EXPECT_FALSE(result.group_left_behind) << row;
}

std::string TodaysBirthDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  auto two_digits = [](int value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
  };
  return two_digits(local.tm_mon + 1) + "-" + two_digits(local.tm_mday) + "-70";
}

// A user record: the name at 0 and the birth date at 896 as counted strings, the group at 485.
std::string UserRecord(const std::string& name, const std::string& birth_date, int group) {
  std::string record(kUserRecordBytes, '\0');
  record[0] = static_cast<char>(name.size());
  record.replace(1, name.size(), name);
  record[485] = static_cast<char>(group & 0xff);
  record[486] = static_cast<char>(group >> 8);
  record[896] = static_cast<char>(birth_date.size());
  record.replace(897, birth_date.size(), birth_date);
  return record;
}

void AddUser(const Board& board, const std::string& record) {
  WriteFileBytes(board.users(), ReadFileBytes(board.users()) + record);
}

// Sets configuration lines (the file's CR LF line ends kept), replacing the line of each key.
void Configure(const Board& board, const std::map<std::string, std::string>& values) {
  std::string config;
  std::string old = ReadFileBytes(board.config());
  for (size_t start = 0; start < old.size();) {
    size_t end = old.find("\r\n", start);
    if (end == std::string::npos) end = old.size();
    std::string line = old.substr(start, end - start);
    auto found = values.find(line.substr(0, line.find('=')));
    config += (found != values.end() ? found->first + "=" + found->second : line) + "\r\n";
    start = end + 2;
  }
  WriteFileBytes(board.config(), config);
}

std::map<std::string, std::string> FilesUnder(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files[entry.path().string()] = ReadFileBytes(entry.path());
  }
  return files;
}

// With descriptor 1 (and 0) closed at the start, the run's log goes nowhere: the files it
// writes are those of a run with the descriptors open, byte for byte. The board is big enough
// for the log to be written out while the listings are open.
TEST(DamagedBoard, ClosedStandardDescriptorsKeepTheLogOutOfTheFiles) {
  const std::vector<std::string> board_options = {"--users", "5000", "--seed", "2"};
  testutil::TempDir temp;
  Board reference{temp.Join("reference")};
  MakeBoard(reference, board_options);
  auto normal = RunTalvirenOn(reference);
  ASSERT_EQ(normal.exit_status, 0) << normal.output;

  struct Case {
    const char* what;
    const char* redirection;
  };
  const Case cases[] = {{"stdout closed", ">&-"}, {"stdout and stdin closed", ">&- <&-"}};
  for (const Case& c : cases) {
    Board board{temp.Join(c.what)};
    MakeBoard(board, board_options);
    BaseSnapshot before = Snapshot(board);
    std::string users_before = ReadFileBytes(board.users());
    auto result =
        RunIn(board, {"/bin/sh", "-c", std::string("exec \"$0\" ") + c.redirection, Talviren()});
    ExpectEndedInTime(result, c.what);
    EXPECT_EQ(result.exit_status, 0) << c.what << "\n" << result.output;
    for (const std::string& name : ListingNames()) {
      EXPECT_EQ(ReadFileBytes(board.listings() + "/" + name),
                ReadFileBytes(reference.listings() + "/" + name))
          << c.what << ": " << name;
    }
    for (const auto& [path, bytes] : FilesUnder(board.dir)) {
      EXPECT_EQ(bytes.find("Please Wait.."), std::string::npos) << c.what << ": " << path;
    }
    for (const char* work : {"kalvoall.bd", "kalvo.dat", "kalvoday.bd", "greetemp.bbs"}) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(board.dir + "/" + work)))
          << c.what << ": " << work;
    }
    EXPECT_EQ(ReadFileBytes(board.users()), users_before) << c.what;
    EXPECT_EQ(Snapshot(board).headers.size(), Snapshot(reference).headers.size()) << c.what;
    ExpectBaseSound(board, before, c.what);
  }
}

enum class Special { kFifo, kZeroDevice };

void MakeSpecial(const std::string& path, Special kind) {
  fs::remove(path);
  if (kind == Special::kFifo) {
    ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << path;
  } else {
    fs::create_symlink("/dev/zero", path);
  }
}

// A FIFO under a board file's name would stop an open that waits for a writer; /dev/zero never
// ends. Either counts as a file that cannot be opened.
TEST(DamagedBoard, AFifoOrDeviceUnderABoardFilesNameIsAFileThatCannotBeOpened) {
  struct Case {
    const char* what;
    const char* file;  // in the board's directory
    Special kind;
    int exit_status;
    const char* message;
    bool listings_written;
  };
  const Case cases[] = {
      {"USERS.BBS as a FIFO", "RA/USERS.BBS", Special::kFifo, 1,
       "++ USERS.BBS userfile not found in: C:\\RA\\", false},
      {"USERS.BBS as /dev/zero", "RA/USERS.BBS", Special::kZeroDevice, 1,
       "++ USERS.BBS userfile not found in: C:\\RA\\", false},
      {"the greeting file as a FIFO", "RA/HAPPY.TXT", Special::kFifo, 1,
       "!! Birthday Messages will NOT be sent!", true},
      {"the greeting file as /dev/zero", "RA/HAPPY.TXT", Special::kZeroDevice, 1,
       "!! Birthday Messages will NOT be sent!", true},
      {"MSGHDR.BBS as a FIFO", "RA/MSGBASE/MSGHDR.BBS", Special::kFifo, 5,
       "Runtime error 5 at open C:\\RA\\MSGBASE\\msghdr.bbs.", false},
      {"MSGHDR.BBS as /dev/zero", "RA/MSGBASE/MSGHDR.BBS", Special::kZeroDevice, 5,
       "Runtime error 5 at open C:\\RA\\MSGBASE\\msghdr.bbs.", false},
  };
  for (const Case& c : cases) {
    testutil::TempDir temp;
    Board board{temp.path()};
    MakeBoard(board);
    for (const std::string& name : ListingNames()) fs::remove(board.listings() + "/" + name);
    MakeSpecial(board.dir + "/" + c.file, c.kind);
    std::string users_before = ReadIfRegular(board.users());
    BaseSnapshot base_before = Snapshot(board);

    auto result = RunTalvirenOn(board);

    ExpectEndedInTime(result, c.what);
    EXPECT_EQ(result.exit_status, c.exit_status) << c.what << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.what << "\n" << result.output;
    EXPECT_EQ(fs::exists(board.listings() + "/ALLBIRTH.ASC"), c.listings_written) << c.what;
    EXPECT_EQ(ReadIfRegular(board.users()), users_before) << c.what;
    EXPECT_EQ(fs::is_regular_file(fs::symlink_status(board.dir + "/" + c.file)), false) << c.what;
    if (std::string(c.file).find("MSGHDR") != std::string::npos) {
      // With no regular header file the base has no consistent form to check: the rest of it
      // must be exactly as it was.
      BaseSnapshot after = Snapshot(board);
      EXPECT_EQ(after.text, base_before.text) << c.what;
      EXPECT_EQ(after.index, base_before.index) << c.what;
      EXPECT_EQ(after.to_index, base_before.to_index) << c.what;
    } else {
      ExpectBaseSound(board, base_before, c.what);
    }
  }
}

// A configuration path that is there but no regular file is reported on the console and on
// standard error, both naming it; no setup is offered, since a new file could not take its
// place.
TEST(DamagedBoard, AConfigurationThatIsAFifoOrDeviceIsReportedWithoutTheSetup) {
  struct Case {
    const char* what;
    Special kind;
  };
  const Case cases[] = {{"the configuration as a FIFO", Special::kFifo},
                        {"the configuration as /dev/zero", Special::kZeroDevice}};
  for (const Case& c : cases) {
    testutil::TempDir temp;
    Board board{temp.Join("board")};
    MakeBoard(board);
    for (const std::string& name : ListingNames()) fs::remove(board.listings() + "/" + name);
    MakeSpecial(board.config(), c.kind);
    const std::string users_before = ReadFileBytes(board.users());
    BaseSnapshot base_before = Snapshot(board);
    const std::string errors = temp.Join("stderr.txt");

    auto result = RunIn(board, {"/bin/sh", "-c", "exec \"$0\" 2> \"$1\"", Talviren(), errors});

    ExpectEndedInTime(result, c.what);
    EXPECT_EQ(result.exit_status, 1) << c.what << "\n" << result.output;
    EXPECT_NE(
        result.output.find("!! talviren.cfg is no configuration file: it is not a regular file."),
        std::string::npos)
        << c.what << "\n"
        << result.output;
    const std::string error_lines = ReadFileBytes(errors);
    EXPECT_NE(error_lines.find("not a regular file"), std::string::npos) << c.what;
    EXPECT_NE(error_lines.find("talviren.cfg"), std::string::npos) << c.what;
    EXPECT_EQ(result.output.find("Error has Occurred"), std::string::npos) << c.what;
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(board.config()))) << c.what;
    EXPECT_FALSE(fs::exists(board.listings() + "/ALLBIRTH.ASC")) << c.what;
    EXPECT_EQ(ReadFileBytes(board.users()), users_before) << c.what;
    ExpectBaseSound(board, base_before, c.what);
  }
}

// The drive's host directory is the board; beside it stands a copy of the board's RA directory
// (with an empty user file) that a path climbing above the drive would reach.
TEST(DamagedBoard, PathsThatClimbAboveTheDriveStayOnIt) {
  struct Case {
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"USER_PATH", "C:\\..\\..\\RA"},
      {"TOTAL_LIST", "C:\\..\\..\\..\\RA\\TXTFILES\\ALLBIRTH"},
      {"MONTH_DAY", "C:..\\RA\\TXTFILES\\MONTHBIR"},
      {"MESSAGE_PATH", "C:\\..\\..\\RA\\MSGBASE"},
  };
  for (const Case& c : cases) {
    testutil::TempDir temp;
    Board board{temp.Join("drive")};
    MakeBoard(board);
    for (const std::string& name : ListingNames()) fs::remove(board.listings() + "/" + name);
    fs::copy(board.dir + "/RA", temp.Join("RA"), fs::copy_options::recursive);
    WriteFileBytes(temp.Join("RA/USERS.BBS"), "");
    const std::map<std::string, std::string> outside_before = FilesUnder(temp.Join("RA"));
    Configure(board, {{c.key, c.value}});
    BaseSnapshot base_before = Snapshot(board);

    auto result = RunTalvirenOn(board);

    ExpectEndedInTime(result, c.key);
    EXPECT_EQ(result.exit_status, 0) << c.key << "\n" << result.output;
    EXPECT_NE(result.output.find(".. Done .."), std::string::npos) << c.key << "\n"
                                                                   << result.output;
    EXPECT_TRUE(FilesUnder(temp.Join("RA")) == outside_before) << c.key;
    for (const std::string& name : ListingNames()) {
      EXPECT_TRUE(fs::exists(board.listings() + "/" + name)) << c.key << ": " << name;
    }
    EXPECT_GT(Snapshot(board).headers.size(), base_before.headers.size()) << c.key;
    ExpectBaseSound(board, base_before, c.key);
  }
}

// The work files are the program's own: a symlink of such a name is replaced, never written
// through. A listing file is another matter: the sysop may link it elsewhere on purpose.
TEST(DamagedBoard, WorkFileSymlinksAreReplacedAndListingSymlinksFollowed) {
  for (const char* work : {"kalvoall.bd", "kalvo.dat", "kalvoday.bd", "greetemp.bbs"}) {
    testutil::TempDir temp;
    Board board{temp.Join("board")};
    MakeBoard(board);
    WriteFileBytes(temp.Join("target"), "not to be touched");
    fs::create_symlink(temp.Join("target"), board.dir + "/" + work);
    fs::remove(board.listings() + "/TODAYBIR.ASC");
    fs::create_symlink(temp.Join("today.asc"), board.listings() + "/TODAYBIR.ASC");
    BaseSnapshot base_before = Snapshot(board);

    auto result = RunTalvirenOn(board);

    ExpectEndedInTime(result, work);
    EXPECT_EQ(result.exit_status, 0) << work << "\n" << result.output;
    EXPECT_NE(result.output.find(".. Done .."), std::string::npos) << work << "\n" << result.output;
    EXPECT_EQ(ReadFileBytes(temp.Join("target")), "not to be touched") << work;
    EXPECT_FALSE(fs::exists(fs::symlink_status(board.dir + "/" + work))) << work;
    EXPECT_TRUE(fs::is_symlink(board.listings() + "/TODAYBIR.ASC")) << work;
    EXPECT_NE(ReadFileBytes(temp.Join("today.asc")).find("Karin Lindqvist"), std::string::npos)
        << work;
    ExpectBaseSound(board, base_before, work);
  }
}

// Bytes a terminal acts on, in a name and a day text of USERS.BBS, reach the callers' listings
// as "?"; the message base keeps the name as it is, since mail is delivered by the name.
TEST(DamagedBoard, ControlCodesInUserRecordsReachTheListingsAsQuestionMarks) {
  testutil::TempDir temp;
  Board board{temp.path()};
  MakeBoard(board);
  const std::string name = "Ev\x1b[2Jil\x1b]52;c;QQ==\x07Na\rme\x7f";
  const std::string shown = "Ev?[2Jil?]52;c;QQ==?Na?me?";
  const std::string date = TodaysBirthDate();
  AddUser(board, UserRecord(name, date, 1));
  AddUser(board, UserRecord("Day Text", date.substr(0, 3) + "\x1b\x07" + date.substr(5), 1));
  const std::string users_before = ReadFileBytes(board.users());
  BaseSnapshot base_before = Snapshot(board);

  auto result = RunTalvirenOn(board);

  ExpectEndedInTime(result, "control codes");
  ASSERT_EQ(result.exit_status, 0) << result.output;
  for (const std::string& listing : ListingNames()) {
    const std::string bytes = ReadFileBytes(board.listings() + "/" + listing);
    EXPECT_EQ(bytes.find(name), std::string::npos) << listing;
    const bool ansi = listing.ends_with(".ANS");
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      // The layout's own bytes: line ends, form feeds and (in the colour files) its colour
      // sequences.
      const bool layout = byte == 0 || byte == '\r' || byte == '\n' || byte == '\f' ||
                          (ansi && byte == 0x1b && bytes.compare(i, 2, "\x1b[") == 0);
      EXPECT_TRUE(byte >= 32 || layout) << listing << ": byte " << int{byte} << " at " << i;
      if (byte == 0x7f) ADD_FAILURE() << listing << ": DEL at " << i;
    }
    EXPECT_NE(bytes.find(shown), std::string::npos) << listing;
  }
  const std::string all = ReadFileBytes(board.listings() + "/ALLBIRTH.ASC");
  EXPECT_NE(all.find("Day Text"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(board.users()), users_before);
  BaseSnapshot after = Snapshot(board);
  EXPECT_NE(after.headers.find(name), std::string::npos);
  EXPECT_NE(after.to_index.find(name), std::string::npos);
  ExpectBaseSound(board, base_before, "control codes");
}

// A directory named like the complete work file is no stale work file: it is left alone. With
// nobody to list it is the complete work file that cannot be opened (the listings hold their
// headers); with somebody to list, appending to it fails as creating any file there would.
TEST(DamagedBoard, ADirectoryNamedLikeTheCompleteWorkFileIsLeftAlone) {
  struct Case {
    const char* what;
    bool one_passes;
    int exit_status;
    const char* message;
  };
  const Case cases[] = {
      {"nobody passes the filter", false, 0, ".. Done .."},
      {"one user passes the filter", true, 5, "Runtime error 5 at create kalvoall.bd."},
  };
  for (const Case& c : cases) {
    testutil::TempDir temp;
    Board board{temp.path()};
    MakeBoard(board);
    Configure(board, {{"GROUP_NUMBER", "9"}});
    if (c.one_passes) AddUser(board, UserRecord("Solo User", TodaysBirthDate(), 9));
    fs::create_directory(board.dir + "/kalvoall.bd");
    WriteFileBytes(board.dir + "/kalvoall.bd/inside", "kept");
    const std::string users_before = ReadFileBytes(board.users());
    BaseSnapshot base_before = Snapshot(board);

    auto result = RunTalvirenOn(board);

    ExpectEndedInTime(result, c.what);
    EXPECT_EQ(result.exit_status, c.exit_status) << c.what << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.what << "\n" << result.output;
    EXPECT_EQ(ReadFileBytes(board.dir + "/kalvoall.bd/inside"), "kept") << c.what;
    EXPECT_EQ(ReadFileBytes(board.users()), users_before) << c.what;
    ExpectBaseSound(board, base_before, c.what);
  }
}

// A current directory where no work file can be made: the error names the work file that could
// not be created.
TEST(DamagedBoard, AReadOnlyCurrentDirectoryNamesTheWorkFileThatCouldNotBeCreated) {
  struct Case {
    const char* greetings;
    const char* message;
  };
  const Case cases[] = {
      {"N", "Runtime error 5 at create kalvo.dat."},
      {"Y", "Runtime error 5 at create greetemp.bbs."},
  };
  for (const Case& c : cases) {
    testutil::TempDir temp;
    Board board{temp.Join("board")};
    MakeBoard(board);
    Configure(board, {{"DO_GREETINGS", c.greetings}});
    const std::string work_dir = temp.Join("work");
    fs::create_directory(work_dir);
    const std::string users_before = ReadFileBytes(board.users());
    BaseSnapshot base_before = Snapshot(board);
    testutil::ProgramResult result;
    if (geteuid() == 0) {
      // Permissions do not stop root: the directory becomes a read-only mount of its own.
      std::string script = "mount -t tmpfs -o size=1m,ro tmpfs '" + work_dir + "' && cd '" +
                           work_dir + "' && exec '" + Talviren() + "' 'C:\\talviren.cfg'";
      result = testutil::RunProgram({"/usr/bin/unshare", "-m", "sh", "-c", script}, work_dir,
                                    {{"TALVIREN_DRIVE_C", board.dir}}, {}, kRowTimeLimitSeconds);
    } else {
      chmod(work_dir.c_str(), 0555);
      result = testutil::RunProgram({Talviren(), "C:\\talviren.cfg"}, work_dir,
                                    {{"TALVIREN_DRIVE_C", board.dir}}, {}, kRowTimeLimitSeconds);
    }
    ExpectEndedInTime(result, c.greetings);
    EXPECT_EQ(result.exit_status, 5) << c.greetings << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.greetings << "\n"
                                                                << result.output;
    EXPECT_EQ(ReadFileBytes(board.users()), users_before) << c.greetings;
    ExpectBaseSound(board, base_before, c.greetings);
  }
}

// The same for a JAM area (the sample board's jamarea.cfg as the configuration): a full disk
// at the first posting leaves the area's files byte for byte as they were, and a rerun with
// room posts and leaves the area consistent.
TEST(DamagedBoardAsRoot, FullDiskWhilePostingLeavesTheJamAreaAsItWas) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root for a private tmpfs mount (unshare -m); CI runs as root";
  testutil::TempDir temp;
  Board board{temp.path()};
  MakeBoard(board);
  fs::copy_file(board.dir + "/jamarea.cfg", board.config(), fs::copy_options::overwrite_existing);
  std::string long_greeting;
  for (int line = 0; line < 60; ++line) long_greeting += std::string(100, 'h') + "\r\n";
  WriteFileBytes(board.dir + "/RA/HAPPY.TXT", long_greeting);
  const std::string area = board.dir + "/RA/JAM";
  std::map<std::string, std::string> before;
  for (const auto& file : fs::directory_iterator(area)) {
    before[file.path().filename().string()] = ReadFileBytes(file.path());
  }
  auto result = RunOnFullDisk(board, area, 0);
  EXPECT_EQ(result.exit_status, 101) << result.output;
  fs::remove_all(area);
  fs::rename(board.dir + "/copy", area);
  std::map<std::string, std::string> after;
  for (const auto& file : fs::directory_iterator(area)) {
    after[file.path().filename().string()] = ReadFileBytes(file.path());
  }
  EXPECT_EQ(after, before);
  auto rerun = testutil::RunProgram({Talviren()}, board.dir, {{"TALVIREN_DRIVE_C", board.dir}});
  EXPECT_EQ(rerun.exit_status, 0) << rerun.output;
  EXPECT_EQ(rerun.output.find("repaired"), std::string::npos) << rerun.output;
  EXPECT_NE(rerun.output.find(">> Writing Birthday Greeting to: "), std::string::npos);
  auto check = testutil::RunProgram({Tool("msgread"), "--jam", "--check", area + "/BIRTHDAY"}, ".");
  EXPECT_EQ(check.exit_status, 0) << check.output;
}

}  // namespace

// The reader's options stand before the directory: an option alone is a wrong command, never
// read as a directory of that name.
TEST(MessageBaseReader, AnOptionWhereTheDirectoryBelongsIsAWrongCommand) {
  const std::vector<std::vector<std::string>> commands = {
      {"--check"}, {"--jam"}, {"--jam", "--check"}, {"--check", "--check"}, {"--check", "-x"}};
  for (const std::vector<std::string>& arguments : commands) {
    std::vector<std::string> argv = {Tool("msgread")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto run = testutil::RunProgramSplit(argv, ".");
    EXPECT_EQ(run.exit_status, 2) << arguments.back();
    EXPECT_EQ(run.output, "") << arguments.back();
    EXPECT_TRUE(run.error_output.starts_with("usage: msgread")) << run.error_output;
  }
}
