/*
 * Replaces files in a fresh temporary directory and judges the result by what the directory then
 * holds: names, bytes and permission bits. Create puts a second file beside the target, writes go
 * into it through file(), and the target changes only at Commit. The names given are DOS names
 * relative to the working directory, which is why the fixture moves the process there.
 */
#include "dos/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "testutil/temp_dir.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Returns void because ASSERT_EQ needs that; a failed write ends this helper, not the test that
// called it.
void WriteAll(File& file, const std::string& bytes) {
  size_t done = 0;
  ASSERT_EQ(file.Write(bytes.data(), bytes.size(), &done), 0);
}

// The mask 07777 drops the file type from st_mode and keeps the set-id and sticky bits along with
// the nine permissions.
mode_t PermissionBits(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The number of a process that has ended and been reaped.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and the flushing of stdio, so the child does not print the
  // test's buffered output a second time.
  if (child == 0) ::_exit(0);
  // Until it is waited for, an ended child stays a zombie and its number still counts as taken.
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

class FileReplacementTest : public ::testing::Test {
 protected:
  testutil::TempDir dir_;
  // Declared after dir_ because it needs that path; it is also destroyed first.
  testutil::ScopedChdir here_{dir_.path()};
};

TEST_F(FileReplacementTest, TheOldFileStaysUntilTheNewOneIsCompleteAndKeepsItsBits) {
  testutil::WriteFileBytes(dir_.Join("ALL.ANS"), "old listing");
  // Under the common umask 022 a new file would get 0644, so 0604 at the end shows that the bits
  // came from the old file.
  ASSERT_EQ(::chmod(dir_.Join("ALL.ANS").c_str(), 0604), 0);
  FileReplacement replacement;
  ASSERT_EQ(replacement.Create("all.ans"), 0);
  EXPECT_EQ(replacement.file().name(), "all.ans");
  WriteAll(replacement.file(), "new listing, longer");
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("ALL.ANS")), "old listing");
  EXPECT_EQ(Names(dir_.path()).size(), 2u) << "the new file sits beside the old one";
  ASSERT_EQ(replacement.Commit(), 0);
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("ALL.ANS")), "new listing, longer");
  EXPECT_EQ(PermissionBits(dir_.Join("ALL.ANS")), 0604u);
  EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"ALL.ANS"}));
}

TEST_F(FileReplacementTest, ANewNameIsMadeWithTheBitsOfACreatedFile) {
  // With the mask fixed at 022, 0666 becomes 0644 whatever the caller's setting. The mask belongs
  // to the whole process, so it is put back before the checks.
  const mode_t mask = ::umask(022);
  FileReplacement replacement;
  ASSERT_EQ(replacement.Create("NEW.ASC"), 0);
  WriteAll(replacement.file(), "x");
  ASSERT_EQ(replacement.Commit(), 0);
  ::umask(mask);
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("NEW.ASC")), "x");
  EXPECT_EQ(PermissionBits(dir_.Join("NEW.ASC")), 0644u);
}

TEST_F(FileReplacementTest, ASymlinkStaysAndItsTargetIsReplacedBesideItself) {
  fs::create_directory(dir_.Join("lists"));
  fs::create_directory(dir_.Join("real"));
  testutil::WriteFileBytes(dir_.Join("real/all.asc"), "old");
  ASSERT_EQ(::chmod(dir_.Join("real/all.asc").c_str(), 0640), 0);
  // A link to a link, the second one relative.
  fs::create_symlink("all.asc", dir_.Join("real/current.asc"));
  fs::create_symlink(dir_.Join("real/current.asc"), dir_.Join("lists/ALL.ASC"));
  FileReplacement replacement;
  ASSERT_EQ(replacement.Create("LISTS\\ALL.ASC"), 0);
  WriteAll(replacement.file(), "new");
  EXPECT_EQ(Names(dir_.Join("lists")), (std::set<std::string>{"ALL.ASC"}));
  // The target, the second link and the unfinished file: it lies where the chain of links ends,
  // not beside the name that was given.
  EXPECT_EQ(Names(dir_.Join("real")).size(), 3u);
  ASSERT_EQ(replacement.Commit(), 0);
  EXPECT_TRUE(fs::is_symlink(dir_.Join("lists/ALL.ASC")));
  EXPECT_TRUE(fs::is_symlink(dir_.Join("real/current.asc")));
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("real/all.asc")), "new");
  EXPECT_EQ(PermissionBits(dir_.Join("real/all.asc")), 0640u);
  EXPECT_EQ(Names(dir_.Join("real")), (std::set<std::string>{"all.asc", "current.asc"}));
}

TEST_F(FileReplacementTest, RemovesOnlyTheTemporaryFilesOfEndedProcesses) {
  const std::string ended = std::to_string(EndedProcess());
  // The parent is alive while the test runs and is not this process, so it can stand for another
  // run.
  const std::string running = std::to_string(::getppid());
  testutil::WriteFileBytes(dir_.Join("ALL.ANS"), "old");
  // The last two names have no plain process number after the marker, so they must stay even
  // though they begin like a leftover.
  const std::set<std::string> kept = {
      "ALL.ANS",
      "ALL.ANS.talviren-new-" + running,  // another run's work in progress
      "OTHER.ANS.talviren-new-" + ended,  // another listing's: its own replacement removes it
      "ALL.ANS.talviren-new-" + ended + "x",
      "ALL.ANS.talviren-new-",
  };
  for (const std::string& name : kept) testutil::WriteFileBytes(dir_.Join(name), "");
  testutil::WriteFileBytes(dir_.Join("ALL.ANS.talviren-new-" + ended), "half");
  FileReplacement replacement;
  ASSERT_EQ(replacement.Create("ALL.ANS"), 0);
  ASSERT_EQ(replacement.Commit(), 0);
  EXPECT_EQ(Names(dir_.path()), kept);
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("ALL.ANS")), "");
}

TEST_F(FileReplacementTest, FailsAsACreateWouldAndLeavesNothing) {
  fs::create_directory(dir_.Join("ALL.ANS"));
  ASSERT_EQ(::mkfifo(dir_.Join("PIPE.ANS").c_str(), 0600), 0);
  struct Case {
    const char* name;
    int error;
  };
  // A directory or a FIFO under the name gives 5 (access denied), a missing directory on the way 3
  // (path not found).
  for (const Case& c : {Case{"ALL.ANS", 5}, Case{"PIPE.ANS", 5}, Case{"NOWHERE\\ALL.ANS", 3}}) {
    FileReplacement replacement;
    EXPECT_EQ(replacement.Create(c.name), c.error) << c.name;
    EXPECT_FALSE(replacement.file().is_open()) << c.name;
  }
  EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"ALL.ANS", "PIPE.ANS"}));
}

}  // namespace
}  // namespace dos
