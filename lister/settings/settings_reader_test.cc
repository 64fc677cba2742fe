/*
 * Checks the reader at two levels: whole files written to a temporary directory and read back, and
 * single lines passed straight to the describing and normalising functions. The file tests compare
 * complete Settings records as text, so a stray change to another field fails too, and they run
 * both reading functions on the same bytes to prove that they agree. The tables hold the edge
 * cases of the format: cuts at 255 characters, number ranges, blanks, missing equals signs and
 * flags that stay on.
 */
#include "lister/settings/settings_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "dos/text_file.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

// Every field, so that a row also catches a field changed that should not be.
std::string Describe(const Settings& s) {
  // The board is printed through int{}, because a stream would write a uint8_t as a character.
  // Brackets around the texts make blanks at their ends visible in a failure message.
  std::ostringstream out;
  out << "bbs_name=[" << s.bbs_name << "] sysop_name=[" << s.sysop_name << "] greeting_file=["
      << s.greeting_file << "] message_dir=[" << s.message_dir
      << "] greeting_board=" << int{s.greeting_board} << " greetings_on=" << s.greetings_on
      << " list_name_value=[" << s.list_name_value
      << "] name_mode=" << static_cast<int>(s.name_mode) << " monthly_base=[" << s.monthly_base
      << "] monthly=" << s.monthly_list_configured << " complete_base=[" << s.complete_base
      << "] daily_base=[" << s.daily_base << "] daily=" << s.daily_list_configured << " user_dir=["
      << s.user_dir << "] group_text=[" << s.group_text << "] group_number=" << s.group_number
      << " group_filter_on=" << s.group_filter_on << " colors=[" << s.colors.title_color << "|"
      << s.colors.name_color << "|" << s.colors.dot_color << "|" << s.colors.date_color << "]"
      << " base_lock_wait_seconds=" << s.base_lock_wait_seconds
      << " greeting_area=" << s.greeting_area << " ra_path=[" << s.ra_path << "]";
  return out.str();
}

// Writes the bytes to a file, reads it with ReadSettings and returns the settings. It uses EXPECT
// rather than ASSERT throughout, since a fatal assertion may only stand in a function that returns
// void.
Settings ReadFromFile(const std::string& bytes) {
  testutil::TempDir dir;
  // Declared after `dir`, so it is destroyed first, while the temporary directory's object still
  // exists.
  testutil::ScopedChdir here(dir.path());
  testutil::WriteFileBytes(dir.Join("talviren.cfg"), bytes);
  dos::TextReader file;
  EXPECT_EQ(file.Open("talviren.cfg"), 0);
  Settings settings;
  ReadSettings(file, settings);
  EXPECT_EQ(file.Close(), 0);
  // The reading that describes each line for --check leaves the same settings.
  dos::TextReader again;
  // A fresh reader and a fresh record, so nothing from the first reading can hide a difference in
  // the second.
  EXPECT_EQ(again.Open("talviren.cfg"), 0);
  Settings reported;
  std::vector<SettingsLineReport> lines;
  EXPECT_EQ(ReadSettingsReporting(again, reported, lines), 0);
  EXPECT_EQ(Describe(reported), Describe(settings)) << bytes;
  return settings;
}

// Each row starts from default Settings and lists only the fields that should change, so an empty
// lambda means the file has no effect. Several rows fix the line rules: a lone LF does not end a
// line, so an LF-only file becomes one long value of its first key, and byte 26 ends the file.
TEST(ReadSettings, AppliesEveryLineByTheFileRules) {
  struct Case {
    const char* name;
    std::string file;
    std::function<void(Settings&)> expect;  // changes from the start values
  };
  // Longer than the 255 characters a line may hold, to force the cut.
  const std::string long_value(300, 'x');
  const Case cases[] = {
      {"empty file", "", [](Settings&) {}},
      {"comments only", "; comment\r\n# another\r\n\r\n[section]\r\n", [](Settings&) {}},
      {"key in lower case", "bbsname=My Board\r\n",
       [](Settings& s) { s.bbs_name = std::string("My Board"); }},
      {"blank before the equals sign", "BBSNAME = My Board\r\n", [](Settings&) {}},
      {"blank before the key", " BBSNAME=My Board\r\n", [](Settings&) {}},
      {"further equals signs", "BBSNAME=A=B", [](Settings& s) { s.bbs_name = std::string("A=B"); }},
      {"key with a backslash", "BBSNAME\\=X", [](Settings& s) { s.bbs_name = std::string("X"); }},
      {"value taken exactly", "SYSOP_NAME= Kal Vo \r\n",
       [](Settings& s) { s.sysop_name = std::string(" Kal Vo "); }},
      {"line without equals is key and value", "BBSNAME\r\n",
       [](Settings& s) { s.bbs_name = std::string("BBSNAME"); }},
      {"daily list without equals", "DAILY_LIST",
       [](Settings& s) {
         // Without "=" the whole line is both key and value, and the listing counts as configured.
         s.daily_base = std::string("DAILY_LIST");
         s.daily_list_configured = true;
       }},
      {"later line wins", "BBSNAME=A\r\nBBSNAME=B\r\n",
       [](Settings& s) { s.bbs_name = std::string("B"); }},
      {"every text key",
       "GREET_FILE=C:\\RA\\GREET.TXT\rMESSAGE_PATH=c:\\ra\\msgbase\rMONTH_DAY=C:\\RA\\MONTH\r"
       "TOTAL_LIST=C:\\RA\\ALL\rUSER_PATH=c:\\ra\r",
       [](Settings& s) {
         // These lines end in CR alone, which is enough to end a line. The directories keep their
         // lower case here, because the reader stores them as written.
         s.greeting_file = std::string("C:\\RA\\GREET.TXT");
         s.message_dir = std::string("c:\\ra\\msgbase");
         s.monthly_base = std::string("C:\\RA\\MONTH");
         s.monthly_list_configured = true;
         s.complete_base = std::string("C:\\RA\\ALL");
         s.user_dir = std::string("c:\\ra");
       }},
      {"lock wait", "BASE_LOCK_WAIT=5\r\n", [](Settings& s) { s.base_lock_wait_seconds = 5; }},
      {"lock wait 0: no wait", "base_lock_wait=0",
       [](Settings& s) { s.base_lock_wait_seconds = 0; }},
      {"lock wait of an hour", "BASE_LOCK_WAIT=3600",
       [](Settings& s) { s.base_lock_wait_seconds = 3600; }},
      {"lock wait past an hour is ignored", "BASE_LOCK_WAIT=3601", [](Settings&) {}},
      {"lock wait below 0 is ignored", "BASE_LOCK_WAIT=-1", [](Settings&) {}},
      {"lock wait that is no number is ignored", "BASE_LOCK_WAIT=soon", [](Settings&) {}},
      {"greetings Y", "DO_GREETINGS=Y\r\n", [](Settings& s) { s.greetings_on = true; }},
      {"greetings y", "DO_GREETINGS=y", [](Settings& s) { s.greetings_on = true; }},
      {"greetings yes", "do_greetings=yes", [](Settings& s) { s.greetings_on = true; }},
      {"greetings N", "DO_GREETINGS=N", [](Settings&) {}},
      {"greetings 13 characters", "DO_GREETINGS=", [](Settings&) {}},
      {"greetings never turned off", "DO_GREETINGS=Y\r\nDO_GREETINGS=N\r\n",
       [](Settings& s) { s.greetings_on = true; }},
      {"greetings flag is the 14th character", "DO_GREETINGS\\=Y", [](Settings&) {}},
      {"list handle", "LIST_NAME=handle",
       [](Settings& s) {
         // The stored value is the normalised one, with capitals and a backslash, unlike the other
         // texts.
         s.list_name_value = std::string("HANDLE\\");
         s.name_mode = NameMode::kHandle;
       }},
      {"list handle with backslash", "LIST_NAME=HANDLE\\",
       [](Settings& s) {
         s.list_name_value = std::string("HANDLE\\");
         s.name_mode = NameMode::kHandle;
       }},
      {"list name", "LIST_NAME=NAME",
       [](Settings& s) {
         s.list_name_value = std::string("NAME\\");
         s.name_mode = NameMode::kName;
       }},
      {"list empty", "LIST_NAME=",
       [](Settings& s) {
         // An empty value normalises to a lone backslash. The mode still leaves kUnset, since the
         // line is there.
         s.list_name_value = std::string("\\");
         s.name_mode = NameMode::kName;
       }},
      {"list blank handle", "LIST_NAME= HANDLE",
       [](Settings& s) {
         // The leading blank survives normalising, so this is not HANDLE and the name is listed.
         s.list_name_value = std::string(" HANDLE\\");
         s.name_mode = NameMode::kName;
       }},
      {"group 5", "GROUP_NUMBER=5",
       [](Settings& s) {
         s.group_text = std::string("5");
         s.group_number = 5;
         s.group_filter_on = true;
       }},
      {"group leading blank", "GROUP_NUMBER= 5",
       [](Settings& s) {
         // A leading blank does not stop the conversion, though the text keeps it. The next row
         // shows that a trailing blank does: "5 " sets the text only.
         s.group_text = std::string(" 5");
         s.group_number = 5;
         s.group_filter_on = true;
       }},
      {"group trailing blank", "GROUP_NUMBER=5 ",
       [](Settings& s) { s.group_text = std::string("5 "); }},
      {"group ALL", "GROUP_NUMBER=ALL", [](Settings& s) { s.group_text = std::string("ALL"); }},
      {"group empty", "GROUP_NUMBER=", [](Settings&) {}},
      {"group hex", "GROUP_NUMBER=$1F",
       [](Settings& s) {
         // "$" marks a hexadecimal number: 1 * 16 + 15 = 31.
         s.group_text = std::string("$1F");
         s.group_number = 31;
         s.group_filter_on = true;
       }},
      {"group low 16 bits", "GROUP_NUMBER=70000",
       [](Settings& s) {
         // Only the low 16 bits are kept: 70000 - 65536 = 4464.
         s.group_text = std::string("70000");
         s.group_number = 4464;
         s.group_filter_on = true;
       }},
      {"group negative", "GROUP_NUMBER=-2",
       [](Settings& s) {
         // The low 16 bits of -2, read as signed, are -2 again.
         s.group_text = std::string("-2");
         s.group_number = -2;
         s.group_filter_on = true;
       }},
      {"group filter stays on", "GROUP_NUMBER=5\r\nGROUP_NUMBER=ALL\r\n",
       [](Settings& s) {
         // The second line replaces the text and resets the number to 0, but cannot switch the
         // filter off.
         s.group_text = std::string("ALL");
         s.group_number = 0;
         s.group_filter_on = true;
       }},
      {"board 12", "GREETING_BOARD=12",
       [](Settings& s) {
         s.greeting_board = 12;
         s.greeting_area = 12;
       }},
      {"board 300", "GREETING_BOARD=300",
       [](Settings& s) {
         // The board has 8 bits, 300 - 256 = 44, while the area holds the full 300.
         s.greeting_board = 44;
         s.greeting_area = 300;
       }},
      {"board -1", "GREETING_BOARD=-1",
       [](Settings& s) {
         // The low 8 bits of -1 are all set, which makes 255 as an unsigned board.
         s.greeting_board = 255;
         s.greeting_area = -1;
       }},
      {"board abc", "GREETING_BOARD=12\r\nGREETING_BOARD=abc", [](Settings&) {}},
      {"board system directory", "ra_path=C:\\RA\r\n",
       [](Settings& s) { s.ra_path = std::string("C:\\RA"); }},
      {"colours", "NAME_COLOR=14\r\nDOT_COLOR=abc\r\nDATE_COLOR= 30\r\nTITLE_COLOR=127\r\n",
       [](Settings& s) {
         // 14 is background 0 and foreground 14. 30 is 1 * 16 + 14, the same foreground on
         // background 1, and 127 is 7 * 16 + 15. "abc" converts to colour 0 and gets that colour's
         // ANSI text.
         s.colors.name_color = std::string("1;33;40");
         s.colors.dot_color = std::string("0;30;40");
         s.colors.date_color = std::string("1;33;44");
         s.colors.title_color = std::string("1;37;47");
       }},
      {"colours outside 0..127 keep their text",
       "NAME_COLOR=128\r\nDOT_COLOR=-5\r\nDATE_COLOR= 00000000000200\r\nTITLE_COLOR=$80\r\n",
       [](Settings& s) {
         // Numbers outside the range stay as typed, so "$80", which is 128, keeps its hexadecimal
         // form. The date value is then cut to 10 characters, which leaves the blank and nine
         // zeros.
         s.colors.name_color = std::string("128");
         s.colors.dot_color = std::string("-5");
         s.colors.date_color = std::string(" 000000000");
         s.colors.title_color = std::string("$80");
       }},
      {"colour beyond 32 bits is no number", "NAME_COLOR=99999999999",
       [](Settings& s) { s.colors.name_color = std::string("0;30;40"); }},
      {"line cut at 255 characters", std::string("BBSNAME=") + long_value + "\r\nSYSOP_NAME=Me\r\n",
       [](Settings& s) {
         // "BBSNAME=" takes 8 of the 255 characters and leaves 247 for the value. The rest of the
         // long line is dropped, not read as a line of its own, so SYSOP_NAME still applies.
         s.bbs_name = std::string(247, 'x');
         s.sysop_name = std::string("Me");
       }},
      {"LF-only file is one line", "BBSNAME=Board\nSYSOP_NAME=Me\nUSER_PATH=C:\\RA\n",
       [](Settings& s) { s.bbs_name = std::string("Board\nSYSOP_NAME=Me\nUSER_PATH=C:\\RA\n"); }},
      {"LF-only file cut at 255", std::string("USER_PATH=C:\\RA\n") + long_value + "\nBBSNAME=B\n",
       [](Settings& s) { s.user_dir = std::string("C:\\RA\n") + std::string(239, 'x'); }},
      {"byte 26 ends the file", "BBSNAME=A\r\n\x1aSYSOP_NAME=B\r\n",
       [](Settings& s) { s.bbs_name = std::string("A"); }},
  };
  for (const Case& c : cases) {
    Settings expected;
    c.expect(expected);
    // Both records go through Describe, so a failure prints all the fields side by side with the
    // row's name.
    EXPECT_EQ(Describe(ReadFromFile(c.file)), Describe(expected)) << c.name;
  }
}

TEST(NormalizeText, AppendsABackslashAndUpperCasesLetters) {
  struct Case {
    std::string text;
    std::string normalized;
  };
  // The bytes 84 and E9 lie outside a..z and must come through unchanged. "\x84" stands in a
  // literal of its own because the "be" after it would otherwise be read as more hexadecimal
  // digits. The last two rows sit on either side of the limit: 254 letters leave room for the
  // backslash, 255 do not.
  const Case cases[] = {
      {"c:\\ra", "C:\\RA\\"},
      {"C:\\RA\\", "C:\\RA\\"},
      {"", "\\"},
      {"/srv/bbs/", "/SRV/BBS/\\"},
      {"\x84"
       "ber\xe9",
       "\x84"
       "BER\xe9\\"},
      {std::string(254, 'a'), std::string(254, 'A') + "\\"},
      {std::string(255, 'a'), std::string(255, 'A')},
  };
  for (const Case& c : cases) {
    // A copy, because NormalizeText changes its argument and the message below shows the original.
    std::string text = c.text;
    NormalizeText(text);
    EXPECT_EQ(text, c.normalized) << "[" << c.text << "]";
  }
}

// What --check shows of a line: the key, the value the run takes and what is wrong, after
// the lines before it.
TEST(DescribeSettingsLine, SaysWhatTheRunTakesAndWhatIsWrong) {
  // A row with earlier lines tests a report that depends on state, such as DO_GREETINGS=N after
  // DO_GREETINGS=Y.
  struct Case {
    const char* before;  // earlier lines, CR separated
    const char* line;
    const char* key;
    const char* used;
    const char* problem;  // part of the one problem; "" for none
  };
  // The expected `used` texts are what the run takes, not what was typed: 65541 shows as 5 (65541
  // - 65536), $0E as 14, and a refused lock wait as the 5 seconds set before it. Unknown keys
  // leave the text empty.
  const Case cases[] = {
      {"", "bbsname=My Board", "BBSNAME", "My Board", ""},
      {"", "USER_PATH=c:\\ra", "USER_PATH", "C:\\RA\\", ""},
      {"", "USERPATH=C:\\RA", "USERPATH", "", "unknown key; did you mean USER_PATH?"},
      {"", "[section]=1", "[section]", "", "unknown key; the line is ignored"},
      {"", "BBSNAME = Spaced", "\"BBSNAME \"", "",
       "blanks around the key make it no key, so the line is ignored; write \"BBSNAME=Spaced\""},
      {"", "hello world", "hello world", "", "no \"=\": the line is ignored"},
      {"", "DAILY_LIST", "DAILY_LIST", "DAILY_LIST",
       "no \"=\": the run takes the whole line as the value"},
      {"", "SYSOP_NAME= Kal ", "SYSOP_NAME", " Kal ",
       "blanks at the start or end of the value count: the run uses \" Kal \", not \"Kal\""},
      {"", "GROUP_NUMBER= 5", "GROUP_NUMBER", "5", ""},
      {"", "GROUP_NUMBER=5 ", "GROUP_NUMBER", "ALL",
       "blanks at the start or end of the value count: the run uses \"ALL\", not \"5\""},
      {"", "GROUP_NUMBER=all", "GROUP_NUMBER", "ALL", ""},
      {"", "GROUP_NUMBER=five", "GROUP_NUMBER", "ALL", "is neither a number nor ALL"},
      {"", "GROUP_NUMBER=65541", "GROUP_NUMBER", "5", "is no group number of -32768 to 32767"},
      {"GROUP_NUMBER=5", "GROUP_NUMBER=ALL", "GROUP_NUMBER", "0",
       "an earlier line turned the group filter on"},
      {"", "LIST_NAME=handle", "LIST_NAME", "HANDLE", ""},
      {"", "LIST_NAME=HANDEL", "LIST_NAME", "NAME",
       "\"HANDEL\" is neither NAME nor HANDLE: the run lists the name"},
      {"", "DO_GREETINGS=yes", "DO_GREETINGS", "Y", ""},
      {"", "DO_GREETINGS=N", "DO_GREETINGS", "N", ""},
      {"DO_GREETINGS=Y", "DO_GREETINGS=N", "DO_GREETINGS", "Y",
       "an earlier line turned greetings on, and no line turns them off"},
      {"", "DO_GREETINGS\\=Y", "DO_GREETINGS", "N", "the run reads only the character right after"},
      {"", "DO_GREETINGS=1", "DO_GREETINGS", "N", "\"1\" is neither Y nor N: greetings stay off"},
      {"", "GREETING_BOARD=300", "GREETING_BOARD", "44", "the run takes it as 44"},
      {"", "GREETING_BOARD=abc", "GREETING_BOARD", "0", "is not a number: the run uses board 0"},
      {"", "TOTAL_LIST=", "TOTAL_LIST", "",
       "no file name: the complete listing would be .ANS in the current directory"},
      {"", "MONTH_DAY=C:\\RA\\", "MONTH_DAY", "C:\\RA\\",
       "the monthly listing would be .ANS in C:\\RA\\"},
      {"", "NAME_COLOR=14", "NAME_COLOR", "14", ""},
      {"", "NAME_COLOR=$0E", "NAME_COLOR", "14", ""},
      {"", "DOT_COLOR=128", "DOT_COLOR", "128", "is not a colour number of 0 to 127"},
      {"", "DATE_COLOR=red", "DATE_COLOR", "0", "is not a number: the run uses colour 0"},
      {"BASE_LOCK_WAIT=5", "BASE_LOCK_WAIT=3601", "BASE_LOCK_WAIT", "5",
       "the wait stays 5 seconds"},
  };
  for (const Case& c : cases) {
    Settings before;
    std::string lines = c.before;
    // Applies the earlier lines one by one. For an empty text the loop does not run, so `before`
    // keeps its start values.
    for (size_t start = 0; start < lines.size();) {
      // The last line has no CR, so find returns npos and min turns that into the end of the text.
      // For "GROUP_NUMBER=5" the end is 14, start becomes 15 and the loop stops.
      const size_t end = std::min(lines.find('\r', start), lines.size());
      ApplySettingsLine(lines.substr(start, end - start), before);
      start = end + 1;
    }
    const std::optional<SettingsLineReport> report = DescribeSettingsLine(c.line, before);
    // Fatal, because the lines below dereference the report.
    ASSERT_TRUE(report.has_value()) << c.line;
    EXPECT_EQ(report->key, c.key) << c.line;
    EXPECT_EQ(report->used, c.used) << c.line;
    if (*c.problem == '\0') {
      // The message after << is evaluated only when the check fails, which is when problems[0]
      // exists.
      EXPECT_TRUE(report->problems.empty()) << c.line << ": " << report->problems[0];
    } else {
      // Fatal again, since problems[0] is read next. Exactly one problem is expected, so a value
      // with harmful blanks must not also be reported as a wrong number.
      ASSERT_EQ(report->problems.size(), 1u) << c.line;
      EXPECT_NE(report->problems[0].find(c.problem), std::string::npos)
          << c.line << ": " << report->problems[0];
    }
  }
  // Blank lines and comments give no report at all, even when the comment contains a valid
  // KEY=VALUE text.
  for (const char* nothing : {"", "   ", "; a comment", "# BBSNAME=Old"}) {
    EXPECT_FALSE(DescribeSettingsLine(nothing, Settings{}).has_value()) << nothing;
  }
}

TEST(ReadSettingsReporting, NumbersTheLinesAndReturnsAReadFailure) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  // Four lines, of which the empty first and the comment third get no report but still count, so
  // the two reports carry the numbers 2 and 4. The misspelt fourth is reported although it changes
  // no setting.
  testutil::WriteFileBytes(dir.Join("talviren.cfg"), "\r\nBBSNAME=A\r\n; note\r\nUSERPATH=X\r\n");
  dos::TextReader file;
  ASSERT_EQ(file.Open("talviren.cfg"), 0);
  Settings settings;
  std::vector<SettingsLineReport> lines;
  ASSERT_EQ(ReadSettingsReporting(file, settings, lines), 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].line_number, 2);
  EXPECT_EQ(lines[1].line_number, 4);
  EXPECT_EQ(settings.bbs_name, "A");

  dos::TextReader unreadable;
  // On Linux this file opens normally, but reading it from offset 0 fails because nothing is
  // mapped at that address. That gives a read error after a successful open.
  ASSERT_EQ(unreadable.Open("/proc/self/mem"), 0);
  // Emptied so that the last check speaks of this reading alone: a failure on the first line must
  // add no report.
  lines.clear();
  EXPECT_NE(ReadSettingsReporting(unreadable, settings, lines), 0);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace lister
