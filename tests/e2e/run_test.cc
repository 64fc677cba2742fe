// talviren run as a program with its output to a pipe: the job road, the setup road, the
// information answers and the failure rule's exit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dos/binary_fields.h"
#include "testutil/run_program.h"
#include "testutil/temp_dir.h"
#include "testutil/tmux.h"

namespace {

namespace fs = std::filesystem;
using testutil::RunProgram;
using testutil::WriteFileBytes;

constexpr int kUserRecordBytes = 1016;
constexpr int kBirthDateOffset = 896;
// Tests look for this line to tell whether a run reached its closing box: it is expected after a
// missing user file, but not after a runtime error or a refused configuration path. The answer to
// --version repeats it.
constexpr char kVersionLine[] = "TALVIREN :  RA 2.0x Birthday Lister version 2.01";

std::string Talviren() { return testutil::BuildDir() + "/lister/run/talviren"; }

// The name goes at the start of the record and the birth date, as "MM-DD-YY", at its own offset.
// The other bytes stay zero. The cast is there because the field writer works on unsigned bytes.
std::string UserRecord(const std::string& name, const std::string& birth_date) {
  std::string record(kUserRecordBytes, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(record.data());
  dos::WriteCountedString(bytes, 35, name);
  dos::WriteCountedString(bytes + kBirthDateOffset, 8, birth_date);
  return record;
}

// "MM-DD-YY" of a birthday today, so that the run posts a greeting.
std::string TodaysBirthDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Adding 10000 keeps the leading zero of the month: March 5 gives 300 + 5 + 10000 = 10305, whose
  // digits after the first split into "03" and "05".
  std::string text = std::to_string((local.tm_mon + 1) * 100 + local.tm_mday + 10000);
  return text.substr(1, 2) + "-" + text.substr(3, 2) + "-70";
}

// An empty text is found in any output, so a case that expects no message needs a check of its own
// instead of a call with "".
bool Shows(const std::string& output, const std::string& text) {
  return output.find(text) != std::string::npos;
}

TEST(TalvirenRun, AMissingUserDirectoryIsReportedAndRepeatedOnStandardError) {
  testutil::TempDir dir;
  WriteFileBytes(dir.Join("talviren.cfg"), "BBSNAME=Test Board\r\nUSER_PATH=C:\\NOWHERE\r\n");
  auto run = RunProgram({Talviren()}, dir.path(), {{"TALVIREN_DRIVE_C", dir.path()}});
  EXPECT_EQ(run.exit_status, 1) << run.output;
  // The message names the path twice, as configured and as it maps to the host, so the expected
  // line is built from the temporary directory.
  const std::string line = "talviren: the user file cannot be opened: C:\\NOWHERE\\users.bbs (" +
                           dir.Join("NOWHERE/users.bbs") + "): the directory C:\\NOWHERE (" +
                           dir.Join("NOWHERE") + ") does not exist\n";
  EXPECT_TRUE(Shows(run.output, line)) << run.output;
  // find returns npos, the largest size_t, for a text that is absent, so this comparison would
  // pass without the line. The check before it rules that out.
  EXPECT_GT(run.output.find(line), run.output.find(kVersionLine)) << "after the closing box";
  EXPECT_TRUE(
      Shows(run.output, "TALVIREN.EXE; THE Birthday Lister for RemoteAccess 2.0x  Version 2.01"))
      << run.output;
  EXPECT_TRUE(Shows(run.output, "By Kalvo INC.")) << run.output;
  EXPECT_TRUE(Shows(run.output, "USERS.BBS userfile not found in: C:\\NOWHERE\\")) << run.output;
  EXPECT_TRUE(Shows(run.output, kVersionLine)) << run.output;
  // Here an absent closing line would make the comparison pass, which is why its presence is
  // checked first.
  EXPECT_LT(run.output.find("not found in"), run.output.find(kVersionLine));
}

// No drive variable is set, and the configuration gives host paths directly. The directory was
// created in lower case, so the run has to find it even after its name was changed to upper case
// for use.
TEST(TalvirenRun, PlainHostPathsWorkAfterTheDirectoryIsUpperCased) {
  testutil::TempDir dir;
  fs::create_directory(dir.Join("board"));
  WriteFileBytes(dir.Join("board/users.bbs"), UserRecord("Jo Sysop", "03-15-70"));
  WriteFileBytes(dir.Join("my.cfg"), std::string("BBSNAME=Test Board\r\nUSER_PATH=") +
                                         dir.Join("board") +
                                         "\r\nTOTAL_LIST=" + dir.Join("board/all") + "\r\n");
  auto run = RunProgram({Talviren(), "my.cfg"}, dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_FALSE(Shows(run.output, "not found in")) << run.output;
  // TOTAL_LIST names the file without an extension; the program adds .ASC itself.
  EXPECT_TRUE(fs::exists(dir.Join("board/all.ASC"))) << run.output;
  EXPECT_TRUE(Shows(testutil::ReadFileBytes(dir.Join("board/all.ASC")), "Jo Sysop"));
}

// A directory, a FIFO or a device under the configuration's name: no setup could replace it,
// and reading it must neither wait for a writer nor run on without end.
TEST(TalvirenRun, AConfigurationPathThatIsNoRegularFileIsReportedAndNoSetupOffered) {
  testutil::TempDir dir;
  fs::create_directory(dir.Join("cfgdir"));
  ASSERT_EQ(mkfifo(dir.Join("fifo.cfg").c_str(), 0644), 0);
  for (const std::string name : {"cfgdir", "fifo.cfg", "/dev/zero"}) {
    // The "y" would accept a setup if one were offered, and the limit of 10 turns endless waiting
    // on the FIFO or endless reading of the device into timed_out instead of a stuck test.
    auto run = RunProgram({Talviren(), name}, dir.path(), {}, "y\n", 10);
    EXPECT_FALSE(run.timed_out) << name;
    EXPECT_EQ(run.exit_status, 1) << name << "\n" << run.output;
    EXPECT_TRUE(
        Shows(run.output, "!! " + name + " is no configuration file: it is not a regular file."))
        << run.output;
    EXPECT_TRUE(
        Shows(run.output, "talviren: the configuration file is not a regular file: " + name + "\n"))
        << run.output;
    EXPECT_FALSE(Shows(run.output, "configuration file not found!")) << run.output;
    EXPECT_FALSE(Shows(run.output, kVersionLine)) << run.output;
  }
  EXPECT_TRUE(fs::is_empty(dir.Join("cfgdir")));
  // Only cfgdir and fifo.cfg may be there. A third entry would mean that a run wrote a file beside
  // them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(TalvirenRun, HelpAndVersionAnswerWithoutARun) {
  testutil::TempDir dir;
  for (const char* request : {"-h", "--help", "/?"}) {
    auto run = RunProgram({Talviren(), request}, dir.path());
    EXPECT_EQ(run.exit_status, 0) << request;
    EXPECT_TRUE(Shows(run.output, "talviren [CONFIG-FILE]")) << request << run.output;
    EXPECT_TRUE(Shows(run.output, "TALVIREN_DRIVE_X")) << request << run.output;
    // The banner belongs to a real run, so its absence shows that the help was answered before one
    // began.
    EXPECT_FALSE(Shows(run.output, "By Kalvo INC.")) << request << run.output;
  }
  auto version = RunProgram({Talviren(), "--version"}, dir.path());
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.output, "talviren 2.01\n" + std::string(kVersionLine) + "\n");
  // With no configuration in the directory, an ordinary run would offer the setup; an empty
  // directory afterwards shows that none of these requests created anything.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A mistyped option or options that do not go together: one reason and a pointer to --help on
// standard error, status 2, no dialogue and no file.
TEST(TalvirenRun, WhatIsNoOptionIsRefusedBeforeAnythingRuns) {
  // The reason is the middle part of the message; the test adds the program name before it and the
  // pointer to --help after it.
  struct Case {
    std::vector<std::string> arguments;
    const char* reason;
  };
  // The cases cover a misspelt long option, an unknown short one, a value given to an option that
  // takes none, an unknown option behind a file name, and two pairs that are each known but
  // exclude one another.
  const Case cases[] = {
      {{"--verison"}, "unrecognized option '--verison'"},
      {{"-V"}, "unrecognized option '-V'"},
      {{"--help=x"}, "unrecognized option '--help=x'"},
      {{"board.cfg", "--chek"}, "unrecognized option '--chek'"},
      {{"--check", "--help"}, "options '--check' and '--help' do not combine"},
      {{"--setup", "--check"}, "options '--setup' and '--check' do not combine"},
  };
  for (const Case& c : cases) {
    testutil::TempDir dir;
    std::vector<std::string> argv = {Talviren()};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // The output streams are captured apart, so the test can require the whole message on standard
    // error and nothing on standard output. The "y" on the input would accept a wrongly started
    // setup, and the file it made would fail the last check.
    auto run = testutil::RunProgramSplit(argv, dir.path(), {}, "y\n");
    EXPECT_EQ(run.exit_status, 2) << c.reason;
    EXPECT_EQ(run.error_output, "talviren: " + std::string(c.reason) +
                                    "\nTry 'talviren --help' for more information.\n");
    EXPECT_EQ(run.output, "") << c.reason;
    EXPECT_TRUE(fs::is_empty(dir.path())) << c.reason;
  }
}

TEST(TalvirenRun, AConfigurationWhoseNameStartsWithADashComesAfterTheEndOfTheOptions) {
  testutil::TempDir dir;
  // The "--" ends the options, so the name after it is taken as a file although it starts with a
  // dash. The file does not exist yet, so the setup is offered under exactly that name.
  auto declined = testutil::RunProgramSplit({Talviren(), "--", "-x.cfg"}, dir.path(), {}, "n\n");
  EXPECT_EQ(declined.exit_status, 1);
  EXPECT_TRUE(Shows(declined.output, "Would you like to create [-x.cfg] ?")) << declined.output;
  EXPECT_EQ(declined.error_output,
            "talviren: no configuration file: the setup was declined: -x.cfg\n");

  WriteFileBytes(dir.Join("-x.cfg"),
                 "BBSNAME=Dash\r\nTOTAL_LIST=ALL\r\nUSER_PATH=" + dir.path() + "\r\n");
  auto checked = testutil::RunProgramSplit({Talviren(), "--check", "--", "-x.cfg"}, dir.path());
  EXPECT_TRUE(Shows(checked.output, "value line 1: BBSNAME=Dash\n")) << checked.output;
}

TEST(TalvirenRun, DecliningTheSetupOfAnExistingFileSaysItWasKept) {
  testutil::TempDir dir;
  WriteFileBytes(dir.Join("talviren.cfg"), "BBSNAME=Kept\r\n");
  auto run = testutil::RunProgramSplit({Talviren(), "--setup"}, dir.path(), {}, "n\n");
  EXPECT_EQ(run.exit_status, 1);
  // With a file already there the question says "replace", where a missing one gets "create".
  EXPECT_TRUE(Shows(run.output, "Would you like to replace [talviren.cfg] ? (Y/N) :"))
      << run.output;
  EXPECT_EQ(run.error_output,
            "talviren: the setup was declined: the configuration file was kept, unchanged: "
            "talviren.cfg\n");
  // Comparing the bytes shows that declining left the content alone, not merely that a file of
  // that name remains.
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("talviren.cfg")), "BBSNAME=Kept\r\n");
}

// Line ends and tabs in a configured path stay inside the one line that reports it.
TEST(TalvirenRun, AProblemWhosePathHoldsControlBytesIsOneLine) {
  testutil::TempDir dir;
  // The lone line feed and the tab lie inside the value, and only the CR LF at its end closes the
  // line. So the path has two control bytes, and "A\nB\tC" must be reported as "A?B?C".
  WriteFileBytes(dir.Join("talviren.cfg"),
                 "USER_PATH=C:\\A\nB\tC\r\nTOTAL_LIST=ALL\r\nBBSNAME=x\r\n");
  auto run =
      testutil::RunProgramSplit({Talviren()}, dir.path(), {{"TALVIREN_DRIVE_C", dir.path()}});
  EXPECT_EQ(run.exit_status, 1);
  // Equality with the whole of standard error, rather than a search in it, is what proves that the
  // report is a single line. The replacement applies to both the DOS path and the host path.
  EXPECT_EQ(run.error_output, "talviren: the user file cannot be opened: C:\\A?B?C\\users.bbs (" +
                                  dir.path() + "/A?B?C/users.bbs): the directory C:\\A?B?C (" +
                                  dir.path() + "/A?B?C) does not exist\n");
}

// The exit status says whether the run did all of its job; each reason it did not is one line
// on standard error.
TEST(TalvirenRun, TheExitStatusTellsWhetherTheJobWasDone) {
  // error_line is searched for as a part of the output, so a case may stop in the middle of a line
  // where the rest depends on the temporary directory or is covered by another case.
  struct Case {
    const char* name;
    std::string config;  // "" for none
    bool map_drive;      // TALVIREN_DRIVE_C set
    std::string input;
    int exit_status;
    std::string error_line;  // expected on standard error; "" for no line at all
  };
  const std::string board = "BBSNAME=Test Board\r\nUSER_PATH=C:\\RA\r\nTOTAL_LIST=C:\\ALL\r\n";
  const std::string greetings = "DO_GREETINGS=Y\r\nMESSAGE_PATH=C:\\RA\r\n";
  // Each case differs from a working setup in one respect, so the message can be traced to one
  // cause. Board 201 is the first number past the range of 1 to 200, and "y" followed by one
  // answer lets the input run out in the middle of the dialogue.
  const Case cases[] = {
      {"the job done", board, true, "", 0, ""},
      {"the setup declined", "", true, "n\n", 1,
       "talviren: no configuration file: the setup was declined: talviren.cfg\n"},
      {"no input for the setup", "", true, "", 1,
       "talviren: no configuration file: the input ended before the setup was done: "
       "talviren.cfg\n"},
      {"the input ended at a question", "", true, "y\nNight Owl\n", 1,
       "talviren: no configuration file: the input ended before the setup was done: "},
      {"a drive without its variable", board, false, "", 1,
       "talviren: the user file cannot be opened: C:\\RA\\users.bbs: drive C: is not mapped: set "
       "TALVIREN_DRIVE_C\n"},
      {"no greeting file", board + greetings + "GREETING_BOARD=1\r\nGREET_FILE=C:\\NONE.TXT\r\n",
       true, "", 1, "talviren: the greeting file cannot be opened: C:\\NONE.TXT ("},
      {"a greeting board out of range",
       board + greetings + "GREETING_BOARD=201\r\nGREET_FILE=C:\\HI.TXT\r\n", true, "", 1,
       "talviren: the greeting board 201 is not a board of 1 to 200\n"},
  };
  for (const Case& c : cases) {
    testutil::TempDir dir;
    fs::create_directory(dir.Join("RA"));
    // The birth date is fixed at March 15, so the two greeting cases must fail on any day, whether
    // or not a greeting is due.
    WriteFileBytes(dir.Join("RA/USERS.BBS"), UserRecord("Jo Sysop", "03-15-70"));
    // Present in each case, so the one with board 201 can fail only over the board number; the
    // case of the missing greeting file names C:\NONE.TXT instead.
    WriteFileBytes(dir.Join("HI.TXT"), "Happy birthday!\r\n");
    if (!c.config.empty()) WriteFileBytes(dir.Join("talviren.cfg"), c.config);
    std::map<std::string, std::string> env;
    if (c.map_drive) env["TALVIREN_DRIVE_C"] = dir.path();
    auto run = RunProgram({Talviren()}, dir.path(), env, c.input);
    EXPECT_EQ(run.exit_status, c.exit_status) << c.name << "\n" << run.output;
    if (c.error_line.empty()) {
      // Problem lines start with the lower-case name and a colon. The closing line starts with
      // "TALVIREN :" and so does not match.
      EXPECT_FALSE(Shows(run.output, "talviren: ")) << c.name << "\n" << run.output;
    } else {
      EXPECT_TRUE(Shows(run.output, c.error_line)) << c.name << "\n" << run.output;
    }
    // A setup that was declined or cut off must not leave a partly filled configuration, which the
    // next run would take for a real one.
    if (c.config.empty()) {
      EXPECT_FALSE(fs::exists(dir.Join("talviren.cfg"))) << c.name;
    }
  }
}

// The way a sysop tries a nightly job's command by hand: keys from the terminal, the screen
// into a file. Nobody would see the questions, so none is asked.
TEST(TalvirenRun, TheSetupIsNotStartedWhenOnlyTheKeysComeFromATerminal) {
  TALVIREN_SKIP_WITHOUT_TMUX();
  testutil::TempDir dir;
  // Only standard output goes to the file. Standard error stays on the terminal, which is where
  // the refusal is looked for below.
  testutil::TmuxSession terminal(testutil::ShellQuote(Talviren()) + " > run.log", dir.path());
  ASSERT_TRUE(terminal.started());
  std::optional<int> status = terminal.WaitForExit(std::chrono::seconds(10));
  // A program still waiting for a key would give no status within the 10 seconds, and the value
  // must not be read in that case.
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  EXPECT_TRUE(terminal.WaitForText("the setup dialogue needs a terminal", std::chrono::seconds(5)));
  EXPECT_FALSE(fs::exists(dir.Join("talviren.cfg")));
  // The log is checked too, since a question asked here would have gone into the file and not onto
  // the terminal.
  EXPECT_FALSE(Shows(testutil::ReadFileBytes(dir.Join("run.log")), "Would you like"));
}

TEST(TalvirenRun, AListingInAMissingDirectoryEndsWithTheRuntimeError) {
  testutil::TempDir dir;
  fs::create_directory(dir.Join("RA"));
  WriteFileBytes(dir.Join("RA/USERS.BBS"), UserRecord("Jo Sysop", "03-15-70"));
  WriteFileBytes(dir.Join("talviren.cfg"),
                 "BBSNAME=Test Board\r\nUSER_PATH=C:\\RA\r\nTOTAL_LIST=C:\\NODIR\\ALL\r\n");
  auto run = RunProgram({Talviren()}, dir.path(), {{"TALVIREN_DRIVE_C", dir.path()}});
  // The exit status is the number of the runtime error itself, unlike the plain 1 for problems
  // that the program reports and then closes normally.
  EXPECT_EQ(run.exit_status, 3) << run.output;
  size_t error = run.output.find("Runtime error 3 at ");
  // This has to stop the test, because substr with npos as its start would throw.
  ASSERT_NE(error, std::string::npos) << run.output;
  EXPECT_TRUE(Shows(run.output.substr(error), "C:\\NODIR\\ALL")) << run.output;
  // A runtime error ends the run on the spot, before the closing box is printed.
  EXPECT_FALSE(Shows(run.output, kVersionLine)) << run.output;
}

// A runtime error reaches standard error too, after the screen, with where the file is on the
// host and what to do; the console's line stays as it was.
TEST(TalvirenRun, ARuntimeErrorIsRepeatedOnStandardErrorWithAHint) {
  struct Case {
    const char* name;
    std::string config;
    bool listing_taken;  // a directory stands where the complete listing goes
    int exit_status;
    std::string console_line;
    std::string error_line;  // "<dir>" stands for the board's directory
  };
  const std::string board = "BBSNAME=Test Board\r\nUSER_PATH=C:\\RA\r\n";
  // Only drive C is mapped below, so the D: path of the first case fails before there is a host
  // path to show, and its message has none. The other two give the host path in brackets. The
  // status equals the error number: 3 for a path not found, 5 for access denied.
  const Case cases[] = {
      {"a message base on a drive without its variable",
       board + "TOTAL_LIST=C:\\ALL\r\nDO_GREETINGS=Y\r\nGREETING_BOARD=1\r\n"
               "GREET_FILE=C:\\HI.TXT\r\nMESSAGE_PATH=D:\\RA\\MSGBASE\r\n",
       false, 3, "Runtime error 3 at open D:\\RA\\MSGBASE\\msginfo.bbs.\n",
       "talviren: runtime error 3 (path not found) at open D:\\RA\\MSGBASE\\msginfo.bbs: drive D: "
       "is not mapped: set TALVIREN_DRIVE_D\n"},
      {"a listing in a missing directory", board + "TOTAL_LIST=C:\\NODIR\\ALL\r\n", false, 3,
       "Runtime error 3 at create C:\\NODIR\\ALL.ANS.\n",
       "talviren: runtime error 3 (path not found) at create C:\\NODIR\\ALL.ANS "
       "(<dir>/NODIR/ALL.ANS): "
       "the directory C:\\NODIR (<dir>/NODIR) does not exist\n"},
      {"a listing name taken by a directory", board + "TOTAL_LIST=C:\\ALL\r\n", true, 5,
       "Runtime error 5 at create C:\\ALL.ANS.\n",
       "talviren: runtime error 5 (access denied) at create C:\\ALL.ANS (<dir>/ALL.ANS): it is a "
       "directory\n"},
  };
  for (const Case& c : cases) {
    testutil::TempDir dir;
    fs::create_directory(dir.Join("RA"));
    // The first case reaches the message base only when a greeting is due, so the birthday must be
    // today's.
    WriteFileBytes(dir.Join("RA/USERS.BBS"), UserRecord("Jo Sysop", TodaysBirthDate()));
    WriteFileBytes(dir.Join("HI.TXT"), "Happy birthday!\r\n");
    // The directory has the exact name of the first listing file, so creating that file fails
    // although the path to it exists.
    if (c.listing_taken) fs::create_directory(dir.Join("ALL.ANS"));
    WriteFileBytes(dir.Join("talviren.cfg"), c.config);
    auto run =
        testutil::RunProgramSplit({Talviren()}, dir.path(), {{"TALVIREN_DRIVE_C", dir.path()}});
    EXPECT_EQ(run.exit_status, c.exit_status) << c.name << "\n" << run.output;
    EXPECT_TRUE(Shows(run.output, c.console_line)) << c.name << "\n" << run.output;
    std::string expected = c.error_line;
    // Replaces one placeholder per pass until find reports none. The second case holds two, one
    // for the file and one for its directory.
    for (size_t at; (at = expected.find("<dir>")) != std::string::npos;) {
      expected.replace(at, 5, dir.path());
    }
    // The console line is only searched for, since the screen shows more, but standard error must
    // hold this one line and nothing else.
    EXPECT_EQ(run.error_output, expected) << c.name;
  }
}

}  // namespace
