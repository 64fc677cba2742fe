// One run per directory: two runs started together in one directory take turns, and a run
// whose wait for the directory runs out writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "testutil/lock_holder.h"
#include "testutil/run_program.h"
#include "testutil/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Each test builds a sample board in a temporary directory, runs the lister there as a child
// process, and compares directory contents as maps from path to bytes. The first test races two
// runs for 20 rounds against the listings of an earlier lone run. The second has another process
// hold the directory's flock and compares the whole tree before and after. The constant stops
// before the duration, so one test can count it whatever the limit and the other can append "1
// second..".
constexpr char kWaitLine[] = ">> Work Directory is in use by another run: waiting up to ";

std::string Talviren() { return testutil::BuildDir() + "/lister/run/talviren"; }

void MakeBoard(const std::string& dir, int users) {
  auto made = testutil::RunProgram({testutil::BuildDir() + "/tools/sampleboard", dir, "--users",
                                    std::to_string(users), "--seed", "22"},
                                   ".");
  ASSERT_EQ(made.exit_status, 0) << made.output;
}

testutil::ProgramResult RunTalviren(const std::string& dir) {
  // A run still going after RunProgram's default 60 seconds is killed and comes back with
  // exit_status -1, so a stuck wait fails the status checks instead of hanging the test.
  return testutil::RunProgram({Talviren()}, dir, {{"TALVIREN_DRIVE_C", dir}});
}

// Every file under `dir` with its bytes.
std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      // Keys keep the `dir` prefix, so two maps compare equal only when taken from the same
      // directory.
      files[entry.path().string()] = testutil::ReadFileBytes(entry.path().string());
    }
  }
  return files;
}

std::map<std::string, std::string> Listings(const std::string& dir) {
  return Tree(dir + "/RA/TXTFILES");
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // Stepping by one also counts overlapping matches: "aa" occurs twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(WorkDirectory, TwoRunsStartedTogetherInOneDirectoryTakeTurns) {
  testutil::TempDir temp;
  MakeBoard(temp.path(), 3000);
  ASSERT_EQ(RunTalviren(temp.path()).exit_status, 0);
  const std::map<std::string, std::string> single = Listings(temp.path());
  int waited = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testutil::ProgramResult first, second;
    // The thread writes only `second` and this one only `first`; neither is read until after the
    // join.
    std::thread other([&] { second = RunTalviren(temp.path()); });
    first = RunTalviren(temp.path());
    other.join();
    EXPECT_EQ(first.exit_status, 0) << first.output;
    EXPECT_EQ(second.exit_status, 0) << second.output;
    const std::string both = first.output + second.output;
    EXPECT_EQ(both.find("EMPTY"), std::string::npos) << both;
    EXPECT_EQ(Occurrences(both, "++ TALVIREN is Creating the COMPLETE Birthday Listing..."), 2u);
    // Adds 0 or 1, so `waited` counts rounds, not lines.
    waited += Occurrences(both, kWaitLine) > 0;
    const std::map<std::string, std::string> listings = Listings(temp.path());
    // With equal sizes, finding each baseline name below also rules out extra files.
    ASSERT_EQ(listings.size(), single.size());
    for (const auto& [name, bytes] : single) {
      ASSERT_TRUE(listings.at(name) == bytes) << name << " differs from a single run's";
    }
    for (const char* work_file : {"kalvoall.bd", "kalvo.dat", "kalvoday.bd", "greetemp.bbs"}) {
      EXPECT_FALSE(fs::exists(temp.Join(work_file))) << work_file;
    }
  }
  // Started together, the runs overlap in most rounds; a round where they did not proves
  // nothing either way.
  EXPECT_GT(waited, 0);
}

TEST(WorkDirectory, ARunWhoseWaitRunsOutWritesNothing) {
  testutil::TempDir temp;
  MakeBoard(temp.path(), 50);
  testutil::WriteFileBytes(
      temp.Join("talviren.cfg"),
      testutil::ReadFileBytes(temp.Join("talviren.cfg")) + "BASE_LOCK_WAIT=1\r\n");
  // Taken after the config is rewritten, or that edit would show up as a difference.
  const std::map<std::string, std::string> before = Tree(temp.path());
  // Declared after `temp`, so the lock is released before the directory goes.
  testutil::LockHolder other_run(temp.path(), testutil::LockHolder::kFlock);
  ASSERT_TRUE(other_run.ready());
  const testutil::ProgramResult result = RunTalviren(temp.path());
  EXPECT_EQ(result.exit_status, 1) << result.output;
  EXPECT_NE(result.output.find(std::string(kWaitLine) + "1 second.."), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("!! Work Directory: in use by another run for 1 second!"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("talviren: the current directory is in use by another run for 1 "
                               "second: nothing was written"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("Creating"), std::string::npos) << result.output;
  EXPECT_TRUE(Tree(temp.path()) == before) << "a file was written";
}

}  // namespace
