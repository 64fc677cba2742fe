// The first run without a configuration file: the setup dialogue in a real terminal and through
// a pipe, and the next run that reads the file it wrote.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testutil/run_program.h"
#include "testutil/temp_dir.h"
#include "testutil/tmux.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFileBytes;
using testutil::RunProgram;
using testutil::WriteFileBytes;

// Runs the built talviren program as a child process, feeds its setup dialogue keystrokes or piped
// lines, and judges it by exit status, output and the files left on disk. Each test builds its own
// Board, a temporary working directory plus a directory standing for drive C, so tests share no
// files. The scripted answers, the expected configuration and the question list belong together:
// changing an answer means changing the expected bytes too. Tests that complete the setup through
// a terminal or a pipe then run the program again on the result, while the others check what an
// aborted or hostile start leaves behind.
constexpr int kUserRecordBytes = 1016;
// The offsets below count from the start of a record and point at a field's length byte; its text
// begins one byte later.
constexpr int kNameOffset = 0;
constexpr int kHandleOffset = 266;
constexpr int kBirthDateOffset = 896;

std::string Talviren() { return testutil::BuildDir() + "/lister/run/talviren"; }

// What both setups write for the answers below (the board's drive C is the test's board
// directory).
const char kExpectedConfig[] =
    "BBSNAME=Night Owl\r\n"
    "SYSOP_NAME=Ann Lee\r\n"
    "DO_GREETINGS=Y\r\n"
    "GREET_FILE=c:\\happy.txt\r\n"
    "MESSAGE_PATH=C:\\MSGBASE\\\r\n"
    "GREETING_BOARD=44\r\n"
    "LIST_NAME=name\r\n"
    "GROUP_NUMBER=ALL\r\n"
    "MONTH_DAY=c:\\txt\\month\r\n"
    "TOTAL_LIST=c:\\txt\\all\r\n"
    "DAILY_LIST=c:\\txt\\today\r\n"
    "USER_PATH=C:\\RA\\\r\n"
    "TITLE_COLOR=47\r\n"
    "NAME_COLOR=14\r\n"
    "DOT_COLOR=02\r\n"
    "DATE_COLOR=03\r\n";

// The answers of a scripted setup, one per line; "s" picks the spring scheme, "q" saves it.
const char kPipedAnswers[] =
    "y\nNight Owl\nAnn Lee\n"
    "y\nc:\\happy.txt\n300\nc:\\msgbase\n"
    "name\nALL\nc:\\txt\\today\nc:\\txt\\month\nc:\\txt\\all\nc:\\ra\n"
    "s\nq\n";

// Every question of the dialogue, in the order it asks them.
const std::vector<std::string> kQuestions = {
    "Would you like to create [talviren.cfg] ? (Y/N) : ",
    "Enter the name of your BBS: ",
    "Enter the name of the Sysop: ",
    "Would you like TALVIREN to send Happy Birtday Greetings? <Y/N> ",
    "Enter the path and name of the Birthday Greeting File: ",
    "I.E. C:\\RA\\HAPPY.TXT",
    "Enter the Message Area Number for the Birthday Greeting: ",
    "Enter the PATH to the Message Base (Hudson ONLY!): ",
    "Would you like the NAME or HANDLE listed in the listings?",
    "What GROUP would you like to list? (ALL for all groups).",
    "Enter the filename for the DAILY BIRTHDAY list without the file extention",
    "Don`t forget to include the path to your TEXTFILE DIR! ",
    "i.e. C:\\RA\\TXTFILES\\TODAYBIR",
    "Enter the filename for the MONTHLY BIRTHDAY list without the file extention",
    "i.e. C:\\RA\\TXTFILES\\MONTHBIR",
    "Enter the filename for the COMPLETE BIRTHDAY list without the file extention",
    "i.e. C:\\RA\\TXTFILES\\ALLBIRTH",
    "Enter the path to your USERS.BBS",
    "Color Configuration Chart",
    "<#> to change, <D>efault, <W>inter, <S>pring, s<U>mmer, <F>all schemes",
    "or <Q>uit and save current colors: ",
    "[talviren.cfg] configuration file created in current directory!",
    "Please run TALVIREN talviren.cfg again to generate your birthday lists.",
};

// Starts from an all-zero record and overwrites three fields, so whatever is not set here reads as
// zero bytes. Records are joined by plain concatenation in Board, which works only while each one
// is exactly kUserRecordBytes long.
std::string UserRecord(const std::string& name, int month, int day) {
  std::string record(kUserRecordBytes, '\0');
  // Writes one length byte and then the text, without a terminator. The replaced range is as long
  // as the text, so the record keeps its size as long as the field ends inside it; "Ann Lee" at
  // offset 0 gives the byte 7 followed by seven characters.
  auto put_counted = [&record](int offset, const std::string& text) {
    record[static_cast<size_t>(offset)] = static_cast<char>(text.size());
    record.replace(static_cast<size_t>(offset) + 1, text.size(), text);
  };
  // Eight characters of MM-DD-YY and the terminating null; March 1 becomes "03-01-70".
  char date[9];
  std::snprintf(date, sizeof date, "%02d-%02d-70", month, day);
  put_counted(kNameOffset, name);
  put_counted(kHandleOffset, "handle of " + name);
  put_counted(kBirthDateOffset, date);
  return record;
}

// The host file in `dir` whose name matches `name` in any letter case, empty when none.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char above 127 can be.
  auto lower = [](std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
  };
  // The order of a directory iteration is unspecified, so if two names differed only in case,
  // either could be returned. A directory that doesn't exist throws here instead of giving an
  // empty result.
  for (const auto& item : fs::directory_iterator(dir)) {
    if (lower(item.path().filename().string()) == lower(name)) return item.path().string();
  }
  return {};
}

// A board on drive C: the user file, the greeting file and the listing directory.
struct Board {
  // Must stay the first member: work and drive are initialised from it, in the order of
  // declaration.
  testutil::TempDir root;
  std::string work = root.Join("work");
  std::string drive = root.Join("drive_c");
  int month = 0;
  int other_month = 0;
  int day = 0;

  Board() {
    fs::create_directories(work);
    // Directories are made in upper case while the answers spell them in lower case, so the runs
    // also depend on the program finding DOS paths regardless of case.
    fs::create_directories(drive + "/RA");
    fs::create_directories(drive + "/TXT");
    WriteFileBytes(drive + "/HAPPY.TXT", "Have a great day!\r\n");
    std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    // tm_mon counts from 0, the records from 1.
    month = today.tm_mon + 1;
    // The following month, wrapping at the year's end: 5 gives 6, and 12 gives 12 % 12 + 1 = 1. It
    // always differs from month, which keeps Bob Stone out of the monthly listing.
    other_month = month % 12 + 1;
    // Nobody's birthday is today, so no greeting goes to the message base.
    day = today.tm_mday == 1 ? 2 : 1;
    WriteFileBytes(drive + "/RA/USERS.BBS",
                   UserRecord("Ann Lee", month, day) + UserRecord("Bob Stone", other_month, 15));
  }
  std::string Config() const { return work + "/talviren.cfg"; }
};

// Each question appears in `output` after the one before it.
void ExpectQuestionsInOrder(const std::string& output) {
  size_t at = 0;
  // Taken by value because the trimming below changes it; the shared list must stay intact for
  // other tests.
  for (std::string question : kQuestions) {
    // The log trims the blanks at the end of a row.
    question.erase(question.find_last_not_of(' ') + 1);
    size_t found = output.find(question, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: \"" << question << "\"";
    // Continuing behind the match stops one piece of output from satisfying two questions, and
    // makes a question that shows up too early count as missing.
    at = found + question.size();
  }
}

// The second run reads the written file and writes the listings.
void ExpectNextRunDoesTheJob(const Board& board) {
  // No arguments and no input are passed: the program has to find talviren.cfg in its working
  // directory. The environment variable maps the C: paths of that file to the board's directory.
  auto run = RunProgram({Talviren()}, board.work, {{"TALVIREN_DRIVE_C", board.drive}});
  ASSERT_FALSE(run.timed_out) << run.output;
  EXPECT_EQ(run.exit_status, 0) << run.output;

  // The configured name is c:\txt\all without an extension; the program adds .asc here and .ans
  // for the second form checked below.
  std::string complete = FindNoCase(board.drive + "/TXT", "all.asc");
  ASSERT_FALSE(complete.empty()) << run.output;
  std::string text = ReadFileBytes(complete);
  EXPECT_NE(text.find("Complete Birthday Listing on Night Owl"), std::string::npos) << text;
  EXPECT_NE(text.find("Ann Lee"), std::string::npos) << text;
  EXPECT_NE(text.find("Bob Stone"), std::string::npos) << text;

  std::string monthly = ReadFileBytes(FindNoCase(board.drive + "/TXT", "month.asc"));
  // Ann Lee's birthday lies in the current month and Bob Stone's in the next, so the monthly
  // listing must hold the first and leave out the second.
  EXPECT_NE(monthly.find("Ann Lee"), std::string::npos) << monthly;
  EXPECT_EQ(monthly.find("Bob Stone"), std::string::npos) << monthly;
  std::string daily = ReadFileBytes(FindNoCase(board.drive + "/TXT", "today.asc"));
  // Board picks a day other than today for Ann Lee, and Bob Stone is in another month, so the
  // daily listing has no name to show.
  EXPECT_NE(daily.find("Nobody!"), std::string::npos) << daily;
  EXPECT_FALSE(FindNoCase(board.drive + "/TXT", "all.ans").empty());
  EXPECT_TRUE(FindNoCase(board.work, "greetemp.bbs").empty());
  EXPECT_EQ(ReadFileBytes(board.Config()), kExpectedConfig) << "the job left the file as it was";
}

std::string ScreenText(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// Saves the colours and quits the editor: the dialogue ends with status 0 and the file holds
// the expected configuration.
void SaveAndQuitTheEditor(testutil::TmuxSession& terminal, const Board& board,
                          std::chrono::seconds timeout) {
  // The editor acts on a single key, so no Enter follows, unlike the answers before it.
  terminal.TypeText("s");
  terminal.TypeText("q");
  // An empty result means the program was still running at the timeout; it has to be ruled out
  // before the status is read.
  std::optional<int> status = terminal.WaitForExit(timeout);
  ASSERT_TRUE(status.has_value()) << ScreenText(terminal.Capture());
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(ReadFileBytes(board.Config()), kExpectedConfig);
}

TEST(SetupEndToEnd, TerminalSetupWritesTheFileAndTheNextRunDoesTheJob) {
  TALVIREN_SKIP_WITHOUT_TMUX();
  Board board;
  // The command goes through a shell, so the drive is set as a variable assignment in front of it
  // and both paths are quoted.
  testutil::TmuxSession terminal("TALVIREN_DRIVE_C=" + testutil::ShellQuote(board.drive) + " " +
                                     testutil::ShellQuote(Talviren()),
                                 board.work);
  ASSERT_TRUE(terminal.started());
  const auto timeout = std::chrono::seconds(10);

  struct Answer {
    const char* question;
    std::vector<std::string> keys;  // typed text, or a tmux key name in angle brackets
  };
  // Two answers are mistyped on purpose: Backspace turns "Night Owx" into "Night Ow" before the
  // "l", and Escape must discard all of "Bob Wrong". The expected file shows whether either
  // correction failed.
  const std::vector<Answer> answers = {
      {"(Y/N) : ", {"y", "<Enter>"}},
      {"Enter the name of your BBS:", {"Night Owx", "<BSpace>", "l", "<Enter>"}},
      {"Enter the name of the Sysop:", {"Bob Wrong", "<Escape>", "Ann Lee", "<Enter>"}},
      {"Birtday Greetings? <Y/N>", {"Y", "<Enter>"}},
      {"Birthday Greeting File:", {"c:\\happy.txt", "<Enter>"}},
      {"Message Area Number", {"300", "<Enter>"}},
      {"(Hudson ONLY!)", {"c:\\msgbase", "<Enter>"}},
      {"NAME or HANDLE", {"name", "<Enter>"}},
      {"What GROUP", {"ALL", "<Enter>"}},
      {"DAILY BIRTHDAY", {"c:\\txt\\today", "<Enter>"}},
      {"MONTHLY BIRTHDAY", {"c:\\txt\\month", "<Enter>"}},
      {"COMPLETE BIRTHDAY", {"c:\\txt\\all", "<Enter>"}},
      {"path to your USERS.BBS", {"c:\\ra", "<Enter>"}},
  };
  for (const Answer& answer : answers) {
    // Waiting for the question first keeps keys from reaching an earlier prompt, and on a timeout
    // names the question that never came.
    ASSERT_TRUE(terminal.WaitForText(answer.question, timeout)) << answer.question << "\n"
                                                                << ScreenText(terminal.Capture());
    for (const std::string& key : answer.keys) {
      // More than two characters are required, so a bare "<>" would be typed as text. For
      // "<BSpace>" the name sent is the six characters between the brackets.
      if (key.size() > 2 && key.front() == '<' && key.back() == '>') {
        terminal.SendKey(key.substr(1, key.size() - 2));
        // A lone Esc is told from the start of a key sequence by the pause after it.
        if (key == "<Escape>") std::this_thread::sleep_for(std::chrono::milliseconds(300));
      } else {
        terminal.TypeText(key);
      }
    }
  }
  ASSERT_TRUE(terminal.WaitForText("or <Q>uit and save current colors:", timeout))
      << ScreenText(terminal.Capture());
  std::vector<std::string> editor = terminal.Capture();
  ASSERT_EQ(editor.size(), 25u) << ScreenText(editor);
  EXPECT_NE(editor[4].find("Color Configuration Chart"), std::string::npos) << editor[4];
  // rfind with position 0 can match only at the start, so this tests that the row begins with the
  // chart.
  EXPECT_EQ(editor[7].rfind("<  0><  1><  2>", 0), 0u) << editor[7];
  EXPECT_NE(editor[16].find("--- Color Scheme Sample ---"), std::string::npos) << editor[16];
  EXPECT_NE(editor[17].find("The Birthday Listings on Night Owl"), std::string::npos);
  // The name field is padded with dots to 24 columns: 7 for "Ann Lee" and 17 dots.
  const std::string dots(17, '.');
  EXPECT_NE(editor[19].find("   <2>    Ann Lee" + dots + "<3>" + dots + "January 01 <4>"),
            std::string::npos)
      << editor[19];

  SaveAndQuitTheEditor(terminal, board, timeout);
  // A failed ASSERT inside a helper returns only from the helper, so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;

  // The rows are read after the program has ended: the closing message must remain on the screen,
  // with a blank row on either side.
  std::vector<std::string> screen = terminal.Capture();
  ASSERT_EQ(screen.size(), 25u) << ScreenText(screen);
  EXPECT_EQ(screen[21], "") << ScreenText(screen);
  EXPECT_EQ(screen[22], "Please run TALVIREN talviren.cfg again to generate your birthday lists.")
      << ScreenText(screen);
  EXPECT_EQ(screen[23], "") << ScreenText(screen);

  ExpectNextRunDoesTheJob(board);
}

TEST(SetupEndToEnd, PipedSetupWritesTheSameFileAndShowsEveryQuestion) {
  Board board;
  auto run =
      RunProgram({Talviren()}, board.work, {{"TALVIREN_DRIVE_C", board.drive}}, kPipedAnswers);
  ASSERT_FALSE(run.timed_out) << run.output;
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(board.Config()), kExpectedConfig) << run.output;
  // A failure in this helper doesn't end the test, so the second run is still checked and
  // reported.
  ExpectQuestionsInOrder(run.output);

  ExpectNextRunDoesTheJob(board);
}

// The file under the temporary name is the dialogue's own: a symlink there, planted by
// someone who can write the directory, must not make the setup empty or fill its target.
TEST(SetupEndToEnd, ASymlinkUnderTheTemporaryNameIsReplacedNotFollowed) {
  Board board;
  const std::string target = board.root.Join("target");
  WriteFileBytes(target, "not the setup's\n");
  // The link sits at the configuration's name plus ".new", where the setup builds its file before
  // it takes the final name.
  fs::create_symlink(target, board.Config() + ".new");
  auto run =
      RunProgram({Talviren()}, board.work, {{"TALVIREN_DRIVE_C", board.drive}}, kPipedAnswers);
  ASSERT_FALSE(run.timed_out) << run.output;
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(target), "not the setup's\n");
  EXPECT_EQ(ReadFileBytes(board.Config()), kExpectedConfig) << run.output;
  // Had the link itself been moved into place, the configuration would be a link too.
  EXPECT_FALSE(fs::is_symlink(board.Config()));
  // symlink_status looks at the entry itself, so a leftover link would be noticed even if its
  // target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(board.Config() + ".new")));
}

TEST(SetupEndToEnd, PipedSetupThatRunsOutOfInputLeavesNoFileAndEndsWithStatusOne) {
  Board board;
  // Without piped answers the input is over at the first question.
  auto run = RunProgram({Talviren()}, board.work, {{"TALVIREN_DRIVE_C", board.drive}});
  ASSERT_FALSE(run.timed_out) << run.output;
  EXPECT_EQ(run.exit_status, 1) << run.output;
  EXPECT_NE(run.output.find("talviren.cfg configuration file not found!"), std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(board.Config()));
}

TEST(SetupEndToEnd, PipedNonNumberAtMessageAreaEndsWith106AndNoFile) {
  Board board;
  // "abc" is the sixth line and so answers the Message Area Number, the question that reads a
  // number.
  auto run = RunProgram({Talviren()}, board.work, {{"TALVIREN_DRIVE_C", board.drive}},
                        "y\nNight Owl\nAnn Lee\ny\nc:\\happy.txt\nabc\n");
  ASSERT_FALSE(run.timed_out) << run.output;
  EXPECT_EQ(run.exit_status, 106) << run.output;
  EXPECT_NE(run.output.find("Runtime error 106 at "), std::string::npos) << run.output;
  // The diagnostic must be the last thing written, with nothing following it.
  EXPECT_TRUE(run.output.ends_with(
      "talviren: runtime error 106 (invalid number) at read number from console\n"))
      << run.output;
  // An empty directory rules out a partial file under the temporary name as well as talviren.cfg.
  EXPECT_TRUE(fs::is_empty(board.work));
}

TEST(SetupEndToEnd, AnInterruptAtAQuestionLeavesNoFile) {
  TALVIREN_SKIP_WITHOUT_TMUX();
  Board board;
  // The shell outlives the interrupt to write the program's exit status.
  testutil::TmuxSession terminal("trap : INT; " + testutil::ShellQuote(Talviren()), board.work);
  ASSERT_TRUE(terminal.started());
  const auto timeout = std::chrono::seconds(10);
  ASSERT_TRUE(terminal.WaitForText("(Y/N) : ", timeout)) << ScreenText(terminal.Capture());
  terminal.TypeText("y");
  terminal.SendKey("Enter");
  ASSERT_TRUE(terminal.WaitForText("Enter the name of your BBS:", timeout));
  // Left without Enter, so the interrupt arrives in the middle of an answer.
  terminal.TypeText("Night Owl");
  terminal.SendKey("C-c");
  std::optional<int> status = terminal.WaitForExit(timeout);
  ASSERT_TRUE(status.has_value()) << ScreenText(terminal.Capture());
  EXPECT_NE(*status, 0);
  EXPECT_TRUE(fs::is_empty(board.work));
}

TEST(SetupEndToEnd, SetupReplacesAnExistingFileOnlyWhenTheNewOneIsComplete) {
  Board board;
  // Differs from everything the setup would write, so an early replacement can't go unnoticed.
  const std::string old_config = "BBSNAME=Old Board\r\nUSER_PATH=C:\\RA\r\n";
  WriteFileBytes(board.Config(), old_config);
  TALVIREN_SKIP_WITHOUT_TMUX();
  // With a configuration present a plain start would produce the listings; --setup asks for the
  // dialogue anyway, whose first question then speaks of replacing.
  testutil::TmuxSession terminal("TALVIREN_DRIVE_C=" + testutil::ShellQuote(board.drive) + " " +
                                     testutil::ShellQuote(Talviren()) + " --setup",
                                 board.work);
  ASSERT_TRUE(terminal.started());
  const auto timeout = std::chrono::seconds(10);
  ASSERT_TRUE(terminal.WaitForText("Would you like to replace [talviren.cfg] ? (Y/N) : ", timeout))
      << ScreenText(terminal.Capture());
  // Every answer of the piped setup up to the editor, one line each.
  std::string answers = kPipedAnswers;
  // The tail "s\nq\n" is four bytes long; another editor key in the piped answers would change
  // this number.
  answers.erase(answers.size() - 4);  // without the editor's "s" and "q"
  // Relies on a newline ending every answer: without the last one, find would return npos, end + 1
  // would wrap to 0 and the loop would start over. The answers are sent without waiting for each
  // question, so the dialogue has to cope with type-ahead.
  for (size_t start = 0; start < answers.size();) {
    const size_t end = answers.find('\n', start);
    terminal.TypeText(answers.substr(start, end - start));
    terminal.SendKey("Enter");
    start = end + 1;
  }
  ASSERT_TRUE(terminal.WaitForText("or <Q>uit and save current colors:", timeout))
      << ScreenText(terminal.Capture());
  EXPECT_EQ(ReadFileBytes(board.Config()), old_config) << "replaced before the end";
  // One entry means only the old configuration: while the editor is open, no temporary file exists
  // yet.
  EXPECT_EQ(std::distance(fs::directory_iterator(board.work), fs::directory_iterator()), 1);
  SaveAndQuitTheEditor(terminal, board, timeout);
  if (HasFatalFailure()) return;
  // Still one entry after saving, so the new file took the old one's place and left no temporary
  // file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(board.work), fs::directory_iterator()), 1);
}

}  // namespace
