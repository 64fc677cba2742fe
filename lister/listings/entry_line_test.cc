#include "lister/listings/entry_line.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/text_file.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

std::string Dots(size_t count) { return std::string(count, '.'); }

TEST(EntryLineTest, WritesTheColourLineAndThePlainLineByteForByte) {
  const ColorScheme scheme{"1;33;44", "1;36;40", "0;34;40", "1;33;40"};
  const std::string name35(35, 'N');
  struct Case {
    const char* what;
    BirthdayEntry entry;
    ColorScheme colors;
    std::string ans;
    std::string asc;
  } cases[] = {
      {"today, 10-character name",
       {"Jane Smith", "March", "05", 1},
       scheme,
       "\x1b[0m\x1b[1;5;35;40m>> Today! >>  \x1b[0m\x1b[1;36;40mJane Smith\x1b[0;34;40m" +
           Dots(30) + "\x1b[1;33;40mMarch 05\x1b[K\r\n",
       ">> Today! >>  Jane Smith" + Dots(30) + "March 05\r\n"},
      {"any non-zero today byte counts",
       {"Jane Smith", "March", "05", 7},
       scheme,
       "\x1b[0m\x1b[1;5;35;40m>> Today! >>  \x1b[0m\x1b[1;36;40mJane Smith\x1b[0;34;40m" +
           Dots(30) + "\x1b[1;33;40mMarch 05\x1b[K\r\n",
       ">> Today! >>  Jane Smith" + Dots(30) + "March 05\r\n"},
      {"another day: blanks and no second reset",
       {"Jane Smith", "March", "05", 0},
       scheme,
       "\x1b[0m              \x1b[1;36;40mJane Smith\x1b[0;34;40m" + Dots(30) +
           "\x1b[1;33;40mMarch 05\x1b[K\r\n",
       "              Jane Smith" + Dots(30) + "March 05\r\n"},
      {"35-character name",
       {name35, "May", "12", 0},
       scheme,
       "\x1b[0m              \x1b[1;36;40m" + name35 + "\x1b[0;34;40m" + Dots(5) +
           "\x1b[1;33;40mMay 12\x1b[K\r\n",
       "              " + name35 + Dots(5) + "May 12\r\n"},
      {"empty name",
       {"", "May", "12", 0},
       scheme,
       "\x1b[0m              \x1b[1;36;40m\x1b[0;34;40m" + Dots(40) +
           "\x1b[1;33;40mMay 12\x1b[K\r\n",
       "              " + Dots(40) + "May 12\r\n"},
      {"empty day text",
       {"Jane Smith", "March", "", 0},
       scheme,
       "\x1b[0m              \x1b[1;36;40mJane Smith\x1b[0;34;40m" + Dots(30) +
           "\x1b[1;33;40mMarch \x1b[K\r\n",
       "              Jane Smith" + Dots(30) + "March \r\n"},
      {"empty colour slots",
       {"Jane Smith", "March", "05", 0},
       ColorScheme{},
       "\x1b[0m              \x1b[mJane Smith\x1b[m" + Dots(30) + "\x1b[mMarch 05\x1b[K\r\n",
       "              Jane Smith" + Dots(30) + "March 05\r\n"},
      {"code page 437 bytes as they are",
       {"J\x94rg \x8e", "June", " 5", 0},
       scheme,
       "\x1b[0m              \x1b[1;36;40mJ\x94rg \x8e\x1b[0;34;40m" + Dots(34) +
           "\x1b[1;33;40mJune  5\x1b[K\r\n",
       "              J\x94rg \x8e" + Dots(34) + "June  5\r\n"},
      {"control codes from the user file as question marks, NUL kept",
       {std::string("\x1b[2J\x1b]52;c;QQ==\x07\rX\x7f\x1f\x01\0Y", 23), "May", "\x1b\x09", 0},
       scheme,
       "\x1b[0m              \x1b[1;36;40m" + std::string("?[2J?]52;c;QQ==??X???\0Y", 23) +
           "\x1b[0;34;40m" + Dots(17) + "\x1b[1;33;40mMay ??\x1b[K\r\n",
       "              " + std::string("?[2J?]52;c;QQ==??X???\0Y", 23) + Dots(17) + "May ??\r\n"},
  };
  for (const Case& c : cases) {
    testutil::TempDir dir;
    testutil::ScopedChdir in_dir(dir.path());
    dos::TextWriter ans, asc;
    ASSERT_EQ(ans.Create("LINE.ANS"), 0);
    ASSERT_EQ(asc.Create("LINE.ASC"), 0);
    WriteEntryLine(ans, asc, c.entry, c.colors);
    ASSERT_EQ(ans.Close(), 0);
    ASSERT_EQ(asc.Close(), 0);
    EXPECT_EQ(testutil::ReadFileBytes(dir.Join("LINE.ANS")), c.ans) << c.what;
    EXPECT_EQ(testutil::ReadFileBytes(dir.Join("LINE.ASC")), c.asc) << c.what;
  }
}

}  // namespace
}  // namespace lister
