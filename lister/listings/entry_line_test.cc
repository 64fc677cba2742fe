/*
 * Checks the exact bytes EntryLineWriter puts into the colour and the plain listing. WriteLines
 * passes a list of entries through one writer into two files in a temporary directory and reads
 * them back. The first test gives each entry a writer of its own; the second sends three entries
 * through the same writer, to show that its kept buffers carry nothing over.
 */
#include "lister/listings/entry_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/text_file.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

// The dots fill the name to 40 characters, so the expected count is 40 less the name's length: 30
// for "Jane Smith", 5 for a name of 35 and 40 for an empty one.
std::string Dots(size_t count) { return std::string(count, '.'); }

struct Lines {
  std::string ans;
  std::string asc;
};

// The two files' bytes after one writer has written a line for each entry.
Lines WriteLines(const ColorScheme& colors, const std::vector<BirthdayEntry>& entries) {
  testutil::TempDir dir;
  // The writers create their files by bare name, so the working directory must be the temporary
  // one. Declared after dir, in_dir is destroyed before it.
  testutil::ScopedChdir in_dir(dir.path());
  dos::TextWriter ans, asc;
  EXPECT_EQ(ans.Create("LINE.ANS"), 0);
  EXPECT_EQ(asc.Create("LINE.ASC"), 0);
  EntryLineWriter writer(colors);
  for (const BirthdayEntry& entry : entries) {
    writer.Write(ans, asc, {entry.display_name, entry.month_name, entry.day_text, entry.is_today});
  }
  // Both files are closed before they are read back, so output a writer may still hold is not
  // missed.
  EXPECT_EQ(ans.Close(), 0);
  EXPECT_EQ(asc.Close(), 0);
  return {testutil::ReadFileBytes(dir.Join("LINE.ANS")),
          testutil::ReadFileBytes(dir.Join("LINE.ASC"))};
}

TEST(EntryLineTest, WritesTheColourLineAndThePlainLineByteForByte) {
  // The second, third and fourth colours are the ones expected before the name, the dots and the
  // date. The first appears in no expected line, so a writer that picked the wrong slot would show
  // up.
  const ColorScheme scheme{"1;33;44", "1;36;40", "0;34;40", "1;33;40"};
  const std::string name35(35, 'N');
  // Each case gives the colour line and the plain line in full; the erase sequence ends the colour
  // line alone. In the control code case the length 23 is passed because the text holds a NUL, at
  // which a plain C string would end. Masking swaps one byte for one "?", so the name still counts
  // 23 and 17 dots follow. The empty colour slots still give a sequence, one without parameters.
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
    // A new writer and new files for each case keep the cases independent, and a mismatch is
    // reported with the case's text while the rest still run.
    const Lines lines = WriteLines(c.colors, {c.entry});
    EXPECT_EQ(lines.ans, c.ans) << c.what;
    EXPECT_EQ(lines.asc, c.asc) << c.what;
  }
}

// The writer keeps its line buffers from one entry to the next: a short line after a long one
// holds nothing of it, and a line of another day after today's has no marker.
TEST(EntryLineTest, EachLineOfOneWriterIsBuiltAfresh) {
  const ColorScheme scheme{"1;33;44", "1;36;40", "0;34;40", "1;33;40"};
  const std::string name35(35, 'N');
  // The month and the blank after it make 255 characters, the limit for the date part, so the day
  // "12" is cut off whole. The limit counts from the start of the date: the marker, name and dots
  // before it do not use it up.
  const std::string month254(254, 'M');
  // The longest line comes first and is the one for today, so leftover text or a leftover marker
  // would show in the two after it. The last entry is empty throughout and still gives 14 blanks,
  // 40 dots and the blank between month and day.
  const Lines lines =
      WriteLines(scheme, {{name35, month254, "12", 1}, {"Al", "May", "1", 0}, {"", "", "", 0}});
  EXPECT_EQ(lines.ans, "\x1b[0m\x1b[1;5;35;40m>> Today! >>  \x1b[0m\x1b[1;36;40m" + name35 +
                           "\x1b[0;34;40m" + Dots(5) + "\x1b[1;33;40m" + month254 + " \x1b[K\r\n" +
                           "\x1b[0m              \x1b[1;36;40mAl\x1b[0;34;40m" + Dots(38) +
                           "\x1b[1;33;40mMay 1\x1b[K\r\n" +
                           "\x1b[0m              \x1b[1;36;40m\x1b[0;34;40m" + Dots(40) +
                           "\x1b[1;33;40m \x1b[K\r\n");
  EXPECT_EQ(lines.asc, ">> Today! >>  " + name35 + Dots(5) + month254 + " \r\n" +
                           "              Al" + Dots(38) + "May 1\r\n" + "              " +
                           Dots(40) + " \r\n");
}

}  // namespace
}  // namespace lister
