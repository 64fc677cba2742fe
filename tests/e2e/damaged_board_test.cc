// Damaged boards: the board's files are outside input. Whatever is damaged, a run gives a clear
// message or the runtime error, never a crash or a hang; the user file stays as it was, and the
// message base is either unchanged or longer by whole, consistent messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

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

void MakeBoard(const Board& board) {
  auto made = testutil::RunProgram({Tool("sampleboard"), board.dir}, ".");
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

BaseSnapshot Snapshot(const Board& board) {
  return {
      ReadFileBytes(board.base_file("MSGTXT.BBS")), ReadFileBytes(board.base_file("MSGHDR.BBS")),
      ReadFileBytes(board.base_file("MSGIDX.BBS")), ReadFileBytes(board.base_file("MSGTOIDX.BBS"))};
}

bool StartsWithWhole(const std::string& after, const std::string& before, size_t record) {
  size_t whole = before.size() / record * record;
  return after.size() >= whole && after.compare(0, whole, before, 0, whole) == 0;
}

// Either unchanged, or longer by whole consistent messages: the old whole records stay in place
// and the reader's consistency check passes.
void ExpectBaseSound(const Board& board, const BaseSnapshot& before, const std::string& row) {
  BaseSnapshot after = Snapshot(board);
  if (after.headers == before.headers && after.text == before.text) return;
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
     0, "USERS.BBS userfile not found in: "},
    {"a truncated last record",
     [](const Board& b) {
       TruncateTo(b.users(), static_cast<off_t>(fs::file_size(b.users()) - 100));
     },
     100, "Runtime error 100"},
    {"records of random bytes",
     [](const Board& b) { WriteFileBytes(b.users(), RandomBytes(1016 * 40, 7)); }, 0, ".. Done .."},
    {"a configuration of binary bytes",
     [](const Board& b) { ReplaceConfig(b, RandomBytes(4096, 3)); }, 0,
     "Thank You for Using this Program"},
    {"a configuration of NUL bytes",
     [](const Board& b) { ReplaceConfig(b, std::string(4096, '\0')); }, 0,
     "userfile not found in: \\"},
    {"a configuration of one line of 1 MB",
     [](const Board& b) { ReplaceConfig(b, "BBSNAME=" + std::string(1 << 20, 'x') + "\r\n"); }, 0,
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

TEST(DamagedBoard, FullDiskWhilePostingLeavesTheBaseAsItWas) {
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
  auto result = RunOnFullDisk(board, board.base(), 0);
  EXPECT_EQ(result.exit_status, 101) << result.output;
  EXPECT_NE(result.output.find("Runtime error 101 at "), std::string::npos) << result.output;
  Board copied{board.dir};
  fs::remove_all(board.base());
  fs::rename(board.dir + "/copy", board.base());
  ExpectBaseSound(copied, before, "full disk while posting");
  EXPECT_EQ(Snapshot(copied).text, before.text);
  EXPECT_EQ(Snapshot(copied).headers, before.headers);
}

TEST(DamagedBoard, FullDiskWhileWritingListingsEndsWithDiskWriteError) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root for a private tmpfs mount (unshare -m); CI runs as root";
  testutil::TempDir temp;
  Board board{temp.path()};
  MakeBoard(board);
  BaseSnapshot before = Snapshot(board);
  auto result = RunOnFullDisk(board, board.listings(), 2000);
  EXPECT_EQ(result.exit_status, 101) << result.output;
  EXPECT_NE(result.output.find("Runtime error 101 at "), std::string::npos) << result.output;
  ExpectBaseSound(board, before, "full disk while writing listings");
}

// An interrupt in the middle of a long sort ends the program and leaves the terminal in its
// normal modes, with the cursor shown.
TEST(DamagedBoard, InterruptDuringALongSortRestoresTheTerminal) {
  if (!testutil::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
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

}  // namespace
