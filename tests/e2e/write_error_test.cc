// Output that never arrived is no success: every program output written to a full device
// (/dev/full) ends with status 1 and a line on standard error, and the same command writing to
// /dev/null succeeds quietly.
#include <gtest/gtest.h>

#include <string>

#include "testutil/run_program.h"
#include "testutil/temp_dir.h"
#include "testutil/tmux.h"

namespace {

using testutil::ShellQuote;

std::string Talviren() { return testutil::BuildDir() + "/lister/run/talviren"; }
std::string Colorchart() { return testutil::BuildDir() + "/colorchart/colorchart"; }
std::string SampleBoard() { return testutil::BuildDir() + "/tools/sampleboard"; }

struct Outcome {
  int status = -1;
  std::string error;  // standard error
};

// Runs `command` on the sample board in `board` with standard output to `output`.
Outcome RunOnBoard(const std::string& board, const std::string& command,
                   const std::string& output) {
  const std::string errors = board + "/errors.txt";
  const testutil::CommandResult run = testutil::RunCommand(
      "cd " + ShellQuote(board) + " && TALVIREN_DRIVE_C=" + ShellQuote(board) + " " + command +
      " < /dev/null > " + output + " 2> " + ShellQuote(errors) + "; echo $?");
  return {run.output.empty() ? -1 : std::stoi(run.output), testutil::ReadFileBytes(errors)};
}

TEST(WriteErrorE2eTest, EveryOutputToAFullDeviceEndsWithStatusOneAndSaysSo) {
  struct Case {
    const char* name;
    std::string command;
    std::string program;
  };
  const Case cases[] = {
      {"talviren --help", ShellQuote(Talviren()) + " --help", "talviren"},
      {"talviren --version", ShellQuote(Talviren()) + " --version", "talviren"},
      {"talviren --check", ShellQuote(Talviren()) + " --check", "talviren"},
      {"the run's log", ShellQuote(Talviren()), "talviren"},
      {"colorchart", ShellQuote(Colorchart()), "colorchart"},
      {"colorchart --help", ShellQuote(Colorchart()) + " --help", "colorchart"},
      {"colorchart --version", ShellQuote(Colorchart()) + " --version", "colorchart"},
  };
  for (const Case& c : cases) {
    testutil::TempDir board;
    ASSERT_EQ(testutil::RunProgram({SampleBoard(), board.path()}, ".").exit_status, 0);
    const Outcome quiet = RunOnBoard(board.path(), c.command, "/dev/null");
    EXPECT_EQ(quiet.status, 0) << c.name;
    EXPECT_EQ(quiet.error, "") << c.name;
    const Outcome full = RunOnBoard(board.path(), c.command, "/dev/full");
    EXPECT_EQ(full.status, 1) << c.name;
    EXPECT_EQ(full.error, c.program + ": write error on standard output: No space left on device\n")
        << c.name;
  }
}

// A run that stops on a runtime error keeps the error's number; the lost log is still said.
TEST(WriteErrorE2eTest, ARuntimeErrorKeepsItsStatusAndTheLostLogIsSaid) {
  testutil::TempDir board;
  ASSERT_EQ(testutil::RunProgram({SampleBoard(), board.path()}, ".").exit_status, 0);
  testutil::WriteFileBytes(
      board.Join("bad.cfg"),
      "BBSNAME=Test Board\r\nUSER_PATH=C:\\RA\r\nTOTAL_LIST=C:\\NODIR\\ALL\r\n");
  const Outcome full = RunOnBoard(board.path(), ShellQuote(Talviren()) + " bad.cfg", "/dev/full");
  EXPECT_EQ(full.status, 3);
  EXPECT_NE(full.error.find("talviren: write error on standard output: No space left on device\n"),
            std::string::npos)
      << full.error;
}

}  // namespace
