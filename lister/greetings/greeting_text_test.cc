/*
 * Compares the work file that PrepareGreetingText makes, byte for byte, with records put together
 * by hand. The expected records follow from three lengths: 255 characters in a record, 42 in the
 * control lines at the start and 66 in the closing tag. Other tests cover an old work file or a
 * symlink under the same name, a greeting file that cannot be opened, and the limit on the number
 * of records. The fixture changes into a temporary directory because the work file has a fixed
 * relative name.
 */
#include "lister/greetings/greeting_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/testing/test_console.h"
#include "testutil/failure_capture.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

// 42 characters, which leaves 213 in the first record for the greeting itself.
const std::string kKludge = "\x01PID: ZAPEK 2.01\r\x01MSGID: KALVO_INC! 12345\r";
// 66 characters. The version is written out, so this constant has to change together with
// kTalvirenVersion.
const std::string kTag = "--- TALVIREN Version 2.01\r* Courtesy of your Sysop and KALVO INC!\r";

// `length` characters that differ from their neighbours, so that a piece cut at the wrong
// place shows.
std::string Pattern(size_t length, char first) {
  std::string text;
  // Runs through 26 letters from `first`; starting one line at 'a' and the next at 'A' keeps them
  // apart in the records.
  for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(first + i % 26));
  return text;
}

// One text record as it is stored: length byte 255, then the content filled out with blanks.
std::string Record(const std::string& content) {
  // A longer content would be cut without notice by the resize below, and the expected value would
  // be wrong.
  EXPECT_LE(content.size(), 255u);
  // The length byte is 255 even for a short content, because the last block is padded with blanks
  // to its full length before it is written.
  std::string record(1, '\xff');
  record += content;
  record.resize(256, ' ');
  return record;
}

class GreetingTextTest : public ::testing::Test {
 protected:
  GreetingTextTest() : chdir_(dir_.path()) { console::StartTestConsole(); }

  testutil::TempDir dir_;
  testutil::ScopedChdir chdir_;
  testutil::FailureCapture failure_capture_;
};

TEST_F(GreetingTextTest, PacksTheGreetingFileIntoFullTextRecords) {
  // Each name gives the length of its line without the CR, which adds one more character to the
  // piece.
  const std::string a157 = Pattern(157, 'a');
  const std::string b160 = Pattern(160, 'A');
  const std::string c212 = Pattern(212, 'a');
  const std::string d150 = Pattern(150, 'A');
  const std::string e300 = Pattern(300, 'a');
  const std::string f99 = Pattern(99, 'a');
  const std::string g46 = Pattern(46, 'A');
  const std::string h47 = Pattern(47, 'A');
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> records;
  };
  // In the case with 161 characters the block holds 42 + 158 = 200, so 55 complete it, the next
  // 100 are carried and the last 6, the CR among them, are lost. In the case before it, 42 + 213 =
  // 255 fills the block exactly; it is written when the next piece arrives, and 100 of that
  // piece's 151 characters go on. In the case of 148 characters, 42 + 100 + 48 + 66 = 256, one
  // more than fits, so the final CR opens a second record.
  const std::vector<Case> cases = {
      {"empty file: one empty line", "", {Record(kKludge + "\r" + kTag)}},
      {"one line of 15 characters",
       "Happy Birthday!\r\n",
       {Record(kKludge + "Happy Birthday!\r" + kTag)}},
      {"lines of 147 characters with their CRs fill one record exactly",
       f99 + "\r\n" + g46 + "\r\n",
       {Record(kKludge + f99 + "\r" + g46 + "\r" + kTag)}},
      {"148 characters: the tag's last CR goes into a second record",
       f99 + "\r\n" + h47 + "\r\n",
       {Record((kKludge + f99 + "\r" + h47 + "\r" + kTag).substr(0, 255)), Record("\r")}},
      {"a full block is written when the next piece comes; at most 100 are carried",
       c212 + "\r\n" + d150 + "\r\n",
       {Record(kKludge + c212 + "\r"), Record(d150.substr(0, 100) + kTag)}},
      {"block of 200 and a piece of 161: 55 complete it, 100 carried, 6 dropped",
       a157 + "\r\n" + b160 + "\r\n",
       {Record(kKludge + a157 + "\r" + b160.substr(0, 55)), Record(b160.substr(55, 100) + kTag)}},
      {"a line of 300 gives its first 255 characters and no CR; reading goes on",
       e300 + "\r\nend\r\n",
       {Record(kKludge + e300.substr(0, 213)), Record(e300.substr(213, 42) + "end\r" + kTag)}},
      {"byte 26 ends the text",
       "first\r\nsec\x1a"
       "ond\r\nthird\r\n",
       {Record(kKludge + "first\r" + "sec\r" + kTag)}},
      {"lines ending in LF alone are one line",
       "one\ntwo\nthree\n",
       {Record(kKludge + "one\ntwo\nthree\n\r" + kTag)}},
      {"lone LF lines are cut at 255 like any line",
       std::string(300, '\n'),
       {Record(kKludge + std::string(213, '\n')), Record(std::string(42, '\n') + kTag)}},
  };
  // The work file stays from one case to the next, so each later case also has to replace an older
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::WriteFileBytes(dir_.Join("greet.txt"), c.file);
    const GreetingText made = PrepareGreetingText("greet.txt");
    EXPECT_FALSE(made.problem.has_value());
    EXPECT_TRUE(made.work_file_made);
    std::string expected;
    for (const std::string& record : c.records) expected += record;
    // Comparing the whole file also catches bytes left over after the last record.
    EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("greetemp.bbs")), expected);
    EXPECT_EQ(made.block_count, c.records.size());
  }
}

TEST_F(GreetingTextTest, ReplacesAnOldWorkFileAndCountsAfresh) {
  // Longer than either result below, so old bytes would show at the end if the file were only
  // written over.
  testutil::WriteFileBytes(dir_.Join("greetemp.bbs"), std::string(5000, 'x'));
  // The piece has 251 characters with its CR: 213 complete the first record, and the other 38 go
  // into the second with the tag.
  testutil::WriteFileBytes(dir_.Join("greet.txt"), Pattern(250, 'a') + "\r\n");
  ASSERT_EQ(PrepareGreetingText("greet.txt").block_count, 2);
  testutil::WriteFileBytes(dir_.Join("greet.txt"), "Hi\r\n");
  EXPECT_EQ(PrepareGreetingText("greet.txt").block_count, 1);
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("greetemp.bbs")), Record(kKludge + "Hi\r" + kTag));
}

// The work file is the program's own: a symlink of its name is replaced, never written through.
TEST_F(GreetingTextTest, ASymlinkNamedLikeTheWorkFileIsReplacedNotFollowed) {
  testutil::WriteFileBytes(dir_.Join("target.txt"), "keep me");
  // Writing through the link would destroy target.txt; the checks below want that file unchanged
  // and a regular file in place of the link.
  std::filesystem::create_symlink(dir_.Join("target.txt"), dir_.Join("greetemp.bbs"));
  testutil::WriteFileBytes(dir_.Join("greet.txt"), "Hi\r\n");
  EXPECT_EQ(PrepareGreetingText("greet.txt").block_count, 1);
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("target.txt")), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(dir_.Join("greetemp.bbs")));
  EXPECT_EQ(testutil::ReadFileBytes(dir_.Join("greetemp.bbs")), Record(kKludge + "Hi\r" + kTag));
}

TEST_F(GreetingTextTest, GreetingFileThatCannotBeOpenedSwitchesGreetingsOff) {
  std::filesystem::create_directory(dir_.Join("adir"));
  // A directory exists under its name but cannot be opened as a text file, so it has to give the
  // same report as a missing file.
  for (const char* path : {"missing.txt", "adir"}) {
    SCOPED_TRACE(path);
    console::StartTestConsole();
    console::MoveCursor(1, 3);
    const GreetingText made = PrepareGreetingText(path);
    ASSERT_TRUE(made.problem.has_value());
    EXPECT_EQ(made.problem->dos_path, path);
    EXPECT_FALSE(made.work_file_made);
    EXPECT_EQ(console::ToneCount(), 2);
    // The cursor stood at the start of row 3: row 3 stays empty, then the two lines and an
    // empty line.
    EXPECT_EQ(console::ScreenRowTrimmed(3), "");
    const std::string error_line =
        std::string("!! Error !! Greeting File: [") + path + "] not Found!";
    EXPECT_EQ(console::ScreenRowTrimmed(4), error_line);
    EXPECT_EQ(console::ScreenRowTrimmed(5), "!! Birthday Messages will NOT be sent!");
    EXPECT_EQ(console::ScreenRowTrimmed(6), "");
    EXPECT_EQ(console::ScreenCursorRow(), 7);
    EXPECT_EQ(console::ScreenCursorColumn(), 1);
    // 14 is the attribute of the error colour; the path with its brackets is set off in 12.
    EXPECT_EQ(console::ScreenAttribute(1, 4), 14);
    const int open = static_cast<int>(error_line.find('['));
    const int close = static_cast<int>(error_line.find(']'));
    // find counts from 0 and screen columns from 1, hence i + 1.
    for (int i = open; i <= close; ++i) {
      EXPECT_EQ(console::ScreenAttribute(i + 1, 4), 12) << "column " << i + 1;  // light red
    }
    // The bracket is in column close + 1 and a blank follows it, so this is the first letter of
    // "not".
    EXPECT_EQ(console::ScreenAttribute(close + 3, 4), 14);  // " not Found!"
    EXPECT_EQ(console::ScreenAttribute(1, 5), 14);
    // Opening the greeting file comes before the work file is created, so this failure leaves
    // nothing to erase.
    EXPECT_FALSE(std::filesystem::exists(dir_.Join("greetemp.bbs")));
  }
}

// A message's block count is 16 bits wide: a greeting of more than 65,535 records could never
// be posted and its count would wrap, so greetings go off with a report instead.
TEST_F(GreetingTextTest, AGreetingTooLongForAMessageSwitchesGreetingsOff) {
  // The piece is 255 characters with its CR. With 42 in the block, 213 complete the record and 42
  // are carried, so the block is back at 42 and each line writes exactly one record.
  const std::string line = Pattern(254, 'a') + "\r\n";  // one record per line, about
  std::string text;
  text.reserve(line.size() * 65600);
  // 65,600 lines go past the limit of 65,535. Reading stops once 65,536 records are written, and
  // the tag's record is still added before the report.
  for (int i = 0; i < 65600; ++i) text += line;
  testutil::WriteFileBytes(dir_.Join("greet.txt"), text);
  const GreetingText too_long = PrepareGreetingText("greet.txt");
  ASSERT_TRUE(too_long.problem.has_value());
  EXPECT_EQ(too_long.problem->dos_path, "greet.txt");
  EXPECT_EQ(console::ToneCount(), 2);
  // The report begins with a line end, so on a fresh console row 1 stays empty and the text starts
  // in row 2.
  EXPECT_EQ(console::ScreenRowTrimmed(2),
            "!! Error !! Greeting File: [greet.txt] is too long for a message!");
  EXPECT_EQ(console::ScreenRowTrimmed(3), "!! Birthday Messages will NOT be sent!");
  EXPECT_TRUE(too_long.work_file_made);  // so the run erases it at the end

  // Just below the limit the greeting is made: each line completes one record, the last line's
  // rest and the tag make the 65,534th.
  text.clear();
  const std::string short_line = Pattern(254, 'a') + "\r\n";
  for (int i = 0; i < 65533; ++i) text += short_line;
  testutil::WriteFileBytes(dir_.Join("greet.txt"), text);
  // A fresh console also sets the tone count back, which the last check needs after the two beeps
  // above.
  console::StartTestConsole();
  const GreetingText longest = PrepareGreetingText("greet.txt");
  EXPECT_FALSE(longest.problem.has_value());
  EXPECT_EQ(longest.block_count, 65534);
  // The size confirms that the count returned matches the records really in the file.
  EXPECT_EQ(std::filesystem::file_size(dir_.Join("greetemp.bbs")), 256u * 65534);
  EXPECT_EQ(console::ToneCount(), 0);
}

}  // namespace
}  // namespace lister
