/*
 * Runs the whole program on a test console with scripted keys, in a temporary directory that is
 * both the current directory and drive C, and then looks at the result, the screen and the files
 * left behind. Tests that run more than once start a new console in between, so that text found on
 * the screen belongs to the latest run. The AnswerInfoRequest tests need no console and capture
 * standard output instead.
 */
#include "lister/run/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "console/testing/test_console.h"
#include "dos/binary_fields.h"
#include "testutil/failure_capture.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

constexpr uint8_t kVertical = 179;

std::string ScreenText() {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += console::ScreenRowTrimmed(row) + "\n";
  return text;
}

// Rows count from 1, so 0 can stand for "not found". Tests therefore compare with 0 for text that
// must not appear, and with "greater than 4" for text that must appear below the banner.
int RowContaining(const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (console::ScreenRowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

// One RemoteAccess user record: name and birth date "MM-DD-YY".
std::string UserRecord(const std::string& name, const std::string& birth_date) {
  // All other fields stay zero. The name may have up to 35 characters at offset 0, the birth date
  // has 8 at offset 896.
  std::string record(1016, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(record.data());
  dos::WriteCountedString(bytes, 35, name);
  dos::WriteCountedString(bytes + 896, 8, birth_date);
  return record;
}

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console::StartTestConsole();
    // No keys by default: a question the test did not expect meets the end of input.
    console::ScriptLines({});
    // Makes C:\RA in a configuration the directory RA under the temporary one.
    ASSERT_EQ(setenv("TALVIREN_DRIVE_C", dir_.path().c_str(), 1), 0);
  }
  void TearDown() override { unsetenv("TALVIREN_DRIVE_C"); }

  // By default neither end is a terminal, which lets the setup dialogue start on scripted keys.
  RunResult Run(const std::vector<std::string>& arguments, ConsoleEnds ends = {}) {
    return RunTalviren(arguments, ends);
  }

  void WriteConfig(const std::string& name, const std::string& text) {
    testutil::WriteFileBytes(dir_.Join(name), text);
  }

  // The order matters: `here_` is built from the path of `dir_`, and members are destroyed in
  // reverse, so the process leaves the directory before `dir_` goes.
  testutil::TempDir dir_;
  testutil::ScopedChdir here_{dir_.path()};
  testutil::FailureCapture failure_capture_;
};

// Without a user file the run still goes through to the closing box. The second operand must have
// no effect, neither read as a configuration nor created.
TEST_F(ProgramRunTest, BannerScanReportAndClosingBoxWithAMissingUserDirectory) {
  WriteConfig("board.cfg", "BBSNAME=Test Board\r\nUSER_PATH=c:\\nowhere\r\n");
  const RunResult result = Run({"board.cfg", "ignored.cfg"});
  EXPECT_EQ(result.exit_status, 1);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0].what, "the user file cannot be opened");
  // rfind with position 0 can match only at the start, so this asks whether the path begins with
  // the directory.
  EXPECT_EQ(result.problems[0].dos_path.rfind("C:\\NOWHERE\\", 0), 0u)
      << result.problems[0].dos_path;

  // Index 0 is the frame, so the text starts at 1. The first line has 69 characters plus 4 for
  // "2.01", which makes 73; the second has 61 plus 13 for the date, which makes 74 and puts its
  // last character in column 75.
  EXPECT_EQ(console::ScreenRowText(2).substr(1, 73),
            "    TALVIREN.EXE; THE Birthday Lister for RemoteAccess 2.0x  Version 2.01");
  EXPECT_EQ(console::ScreenRowText(3).substr(1, 74),
            "    By Kalvo INC.                                            November 1994");
  EXPECT_EQ(console::ScreenChar(1, 2), kVertical);
  EXPECT_EQ(console::ScreenChar(80, 3), kVertical);
  // An attribute is the background times 16 plus the foreground: yellow (14) on blue (1) gives 30.
  // Masking with 0xF0, as further down, leaves just the background.
  EXPECT_EQ(console::ScreenAttribute(1, 1), 1 * 16 + 14);   // frame yellow on blue
  EXPECT_EQ(console::ScreenAttribute(6, 2), 1 * 16 + 15);   // text white on blue
  EXPECT_EQ(console::ScreenAttribute(75, 3), 1 * 16 + 15);  // the "4" of 1994

  int report = RowContaining("C:\\NOWHERE\\");
  EXPECT_GE(report, 5) << ScreenText();
  EXPECT_EQ(console::ScreenAttribute(1, 24) & 0xF0, 0);  // the working window is on black
  int title = RowContaining("TALVIREN :  RA 2.0x Birthday Lister version 2.01");
  EXPECT_GT(title, 8) << ScreenText();
  EXPECT_LT(title, 23);
  EXPECT_EQ(console::ScreenCursorRow(), 24);
  EXPECT_EQ(console::ScreenCursorColumn(), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_.Join("ignored.cfg")));
}

// The name is shown and reported as given, with the default filled in when there is none. A path
// into a directory that does not exist takes the same way.
TEST_F(ProgramRunTest, AMissingConfigurationLeadsToTheSetupDialogue) {
  struct Case {
    std::vector<std::string> arguments;
    std::string shown_name;
  };
  const Case cases[] = {
      {{}, "talviren.cfg"},
      {{"missing.cfg"}, "missing.cfg"},
      {{"nodir\\x.cfg"}, "nodir\\x.cfg"},
  };
  for (const Case& c : cases) {
    console::StartTestConsole();
    console::ScriptLines({});  // the create question meets the end of input
    const RunResult result = Run(c.arguments);
    EXPECT_EQ(result.exit_status, 1) << c.shown_name;
    ASSERT_EQ(result.problems.size(), 1u) << c.shown_name;
    EXPECT_EQ(result.problems[0].what,
              "no configuration file: the input ended before the setup was done");
    EXPECT_EQ(result.problems[0].dos_path, c.shown_name);
    EXPECT_GT(RowContaining(c.shown_name + " configuration file not found!"), 4)
        << c.shown_name << "\n"
        << ScreenText();
    EXPECT_EQ(RowContaining("Thank You for Using this Program"), 0) << c.shown_name;
  }
  // Neither a configuration nor the missing "nodir" was created on the way.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(ProgramRunTest, AConfigurationPathThatIsNoRegularFileIsReportedAndNoSetupOffered) {
  std::filesystem::create_directory(dir_.Join("cfgdir"));
  // One name for each kind that is turned away: a directory, and a device as the "other" kind.
  for (const std::string name : {"cfgdir", "/dev/null"}) {
    console::StartTestConsole();
    // A "y" lies ready, so that a setup offered by mistake would go ahead and show on the screen.
    console::ScriptLines({"y"});
    const RunResult result = Run({name});
    EXPECT_EQ(result.exit_status, 1) << name;
    ASSERT_EQ(result.problems.size(), 1u) << name;
    EXPECT_EQ(result.problems[0].what, "the configuration file is not a regular file") << name;
    EXPECT_EQ(result.problems[0].dos_path, name);
    EXPECT_GT(RowContaining("!! " + name + " is no configuration file: it is not a regular file."),
              4)
        << ScreenText();
    EXPECT_EQ(RowContaining("configuration file not found!"), 0) << ScreenText();
    EXPECT_EQ(RowContaining("Would you like"), 0) << ScreenText();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Join("cfgdir")));
}

TEST_F(ProgramRunTest, TheSetupNeedsTheScreenOnATerminalWhenTheKeysComeFromOne) {
  // Again a "y" that must stay unused: if the dialogue started, its question would be on the
  // screen.
  console::ScriptLines({"y"});
  const RunResult refused = Run({}, ConsoleEnds{true, false});
  EXPECT_EQ(refused.exit_status, 1);
  ASSERT_EQ(refused.problems.size(), 1u);
  EXPECT_NE(refused.problems[0].what.find("needs a terminal"), std::string::npos);
  EXPECT_EQ(RowContaining("Would you like"), 0) << ScreenText();
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));

  console::StartTestConsole();
  console::ScriptLines({"n"});
  // With both ends on a terminal the same command line does reach the question, which shows that
  // only the output made the difference above.
  const RunResult asked = Run({}, ConsoleEnds{true, true});
  EXPECT_EQ(asked.exit_status, 1);
  ASSERT_EQ(asked.problems.size(), 1u);
  EXPECT_EQ(asked.problems[0].what, "no configuration file: the setup was declined");
  EXPECT_GT(RowContaining("Would you like to create [talviren.cfg] ? (Y/N) :"), 4);
}

TEST_F(ProgramRunTest, SetupAsksBeforeReplacingAConfigurationThatExists) {
  WriteConfig("board.cfg", "BBSNAME=Test Board\r\n");
  console::ScriptLines({"n"});
  const RunResult result = Run({"--setup", "board.cfg"});
  EXPECT_EQ(result.exit_status, 1);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0].what,
            "the setup was declined: the configuration file was kept, unchanged");
  EXPECT_GT(RowContaining("Would you like to replace [board.cfg] ? (Y/N) :"), 4) << ScreenText();
  // A job would have shown the user file's path, so its absence shows that the configuration,
  // though it could be opened, was not run.
  EXPECT_EQ(RowContaining("USERS.BBS"), 0) << "no job after a setup\n" << ScreenText();
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("board.cfg")), "BBSNAME=Test Board\r\n");
}

// The second configuration leaves out BBSNAME. If any setting outlived the first run, "Left Over"
// would turn up in the second listing; the user's name is looked for as well, so that an empty
// listing cannot pass.
TEST_F(ProgramRunTest, ASecondRunInTheSameProcessStartsFromEmptySettings) {
  std::filesystem::create_directories(dir_.Join("RA"));
  testutil::WriteFileBytes(dir_.Join("RA/USERS.BBS"), UserRecord("Jo Sysop", "03-15-70"));
  WriteConfig("first.cfg", "BBSNAME=Left Over\r\nUSER_PATH=c:\\ra\r\nTOTAL_LIST=C:\\FIRST\r\n");
  WriteConfig("second.cfg", "USER_PATH=c:\\ra\r\nTOTAL_LIST=C:\\SECOND\r\n");
  EXPECT_EQ(Run({"first.cfg"}).exit_status, 0);
  console::StartTestConsole();
  EXPECT_EQ(Run({"second.cfg"}).exit_status, 0);
  const std::string first = testutil::ReadFileBytes(dir_.Join("FIRST.ASC"));
  const std::string second = testutil::ReadFileBytes(dir_.Join("SECOND.ASC"));
  EXPECT_NE(first.find("Left Over"), std::string::npos) << first;
  EXPECT_EQ(second.find("Left Over"), std::string::npos) << second;
  EXPECT_NE(second.find("Jo Sysop"), std::string::npos) << second;
}

// The failed greetings cost the run its status 0 but not its listings: ALL.ASC is there, and the
// greeting file is the only problem reported.
TEST_F(ProgramRunTest, AMissingGreetingFileMakesNoWorkFile) {
  std::filesystem::create_directories(dir_.Join("RA/MSGBASE"));
  testutil::WriteFileBytes(dir_.Join("RA/USERS.BBS"), UserRecord("Jo Sysop", "03-15-70"));
  WriteConfig("talviren.cfg",
              "DO_GREETINGS=Y\r\nGREETING_BOARD=1\r\nGREET_FILE=C:\\nothere.txt\r\n"
              "USER_PATH=C:\\RA\r\nMESSAGE_PATH=C:\\RA\\MSGBASE\r\nTOTAL_LIST=C:\\ALL\r\n");
  const RunResult result = Run({});
  EXPECT_EQ(result.exit_status, 1);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0].what, "the greeting file cannot be opened");
  EXPECT_EQ(result.problems[0].dos_path, "C:\\nothere.txt");
  EXPECT_GT(RowContaining("nothere.txt"), 4) << ScreenText();
  // The work file belongs in the current directory, which is the temporary one here.
  EXPECT_FALSE(std::filesystem::exists(dir_.Join("greetemp.bbs")));
  EXPECT_TRUE(std::filesystem::exists(dir_.Join("ALL.ASC")));
}

// The greeting file exists, so the session gets past its start, and then the scan finds no user
// file. The clean-up must happen on this way too. GREET.TXT also has to be found as greet.txt.
TEST_F(ProgramRunTest, TheGreetingWorkFileIsGoneAfterARunThatMadeIt) {
  std::filesystem::create_directories(dir_.Join("RA/MSGBASE"));
  testutil::WriteFileBytes(dir_.Join("greet.txt"), "Happy birthday!\r\n");
  WriteConfig("talviren.cfg",
              "DO_GREETINGS=Y\r\nGREETING_BOARD=1\r\nGREET_FILE=C:\\GREET.TXT\r\n"
              "USER_PATH=C:\\NOWHERE\r\nMESSAGE_PATH=C:\\RA\\MSGBASE\r\n");
  EXPECT_EQ(Run({}).exit_status, 1);  // no user file
  EXPECT_FALSE(std::filesystem::exists(dir_.Join("greetemp.bbs")));
  EXPECT_GT(RowContaining("TALVIREN :  RA 2.0x Birthday Lister version 2.01"), 8);
}

TEST(AnswerInfoRequest, TheUsageTextFitsEightyColumns) {
  testing::internal::CaptureStdout();
  ASSERT_EQ(AnswerInfoRequest({"--help"}), 0);
  const std::string usage = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(usage.empty());
  size_t start = 0;
  // Each pass measures one line without its line end, so 79 is the longest allowed. `start` ends
  // up just behind the last line end, which equals the size only if no text follows it.
  for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
  }
  EXPECT_EQ(start, usage.size()) << "the text ends in a line end";
  EXPECT_NE(usage.find("talviren --setup [CONFIG-FILE]"), std::string::npos) << usage;
}

TEST(AnswerInfoRequest, AnswersHelpVersionAndRefusalsAndLeavesEverythingElseToTheRun) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<int> status;
    const char* shows;  // part of the output; "" for none
  };
  // An option counts after an operand too ("board.cfg", "-h"). "-help" is not taken for "-h", and
  // "--setup" with "--version" is refused rather than one of them winning. For --version the full
  // two lines are given, because scripts read them.
  const Case cases[] = {
      {{"-h"}, 0, "TALVIREN_DRIVE_"},
      {{"--help"}, 0, "CONFIG-FILE"},
      {{"/?"}, 0, "talviren.cfg"},
      {{"board.cfg", "-h"}, 0, "CONFIG-FILE"},
      {{"--version"}, 0, "talviren 2.01\nTALVIREN :  RA 2.0x Birthday Lister version 2.01\n"},
      {{}, std::nullopt, ""},
      {{"board.cfg"}, std::nullopt, ""},
      {{"--setup", "board.cfg"}, std::nullopt, ""},
      {{"-help"}, 2, ""},
      {{"--setup", "--version"}, 2, ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    std::optional<int> status = AnswerInfoRequest(c.arguments);
    std::string output = testing::internal::GetCapturedStdout();
    std::string name = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(status, c.status) << name;
    // An empty `shows` is a check of its own: standard output must stay empty, for a run because
    // nothing was answered, for a refusal because its text goes to standard error.
    if (*c.shows == '\0') {
      EXPECT_EQ(output, "") << name;
    } else {
      EXPECT_NE(output.find(c.shows), std::string::npos) << name << ": " << output;
    }
  }
}

}  // namespace
}  // namespace lister
