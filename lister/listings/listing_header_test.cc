/*
 * Compares the header's output byte for byte. Each test writes through the two writers of a
 * PairFixture and then calls Finish, which closes both files before their bytes are read back. The
 * expected lines give their blanks as counts, so a change of width, wording or version number
 * shows up as a mismatch.
 */
#include "lister/listings/listing_header.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/text_file.h"
#include "lister/listings/listing_file.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

std::string Blanks(size_t count) { return std::string(count, ' '); }

// A listing pair in a temporary directory; Finish closes it and returns the bytes.
class PairFixture {
 public:
  PairFixture() {
    EXPECT_EQ(ans_.Create("PAIR.ANS"), 0);
    EXPECT_EQ(asc_.Create("PAIR.ASC"), 0);
  }
  dos::TextWriter& ans() { return ans_; }
  dos::TextWriter& asc() { return asc_; }
  void Finish(std::string* ans_bytes, std::string* asc_bytes) {
    EXPECT_EQ(ans_.Close(), 0);
    EXPECT_EQ(asc_.Close(), 0);
    *ans_bytes = testutil::ReadFileBytes(dir_.Join("PAIR.ANS"));
    *asc_bytes = testutil::ReadFileBytes(dir_.Join("PAIR.ASC"));
  }

 private:
  // Construction follows this order: the directory must exist before the change into it, and both
  // come before the constructor body, which creates the files by bare name. Destruction runs in
  // reverse, so the writers go before the directory does.
  testutil::TempDir dir_;
  testutil::ScopedChdir chdir_{dir_.path()};
  dos::TextWriter ans_;
  dos::TextWriter asc_;
};

TEST(WriteAnsiTest, WritesTheSequenceWithNoLineEnd) {
  PairFixture pair;
  WriteAnsi(pair.ans(), "1;33;44");
  // Empty parameters still give a whole sequence, ESC[m, and not an empty file.
  WriteAnsi(pair.asc(), "");
  std::string ans, asc;
  pair.Finish(&ans, &asc);
  EXPECT_EQ(ans, "\x1b[1;33;44m");
  EXPECT_EQ(asc, "\x1b[m");
}

TEST(ListingHeaderTest, EachKindWritesItsTitleIntoBothFilesByteForByte) {
  // The text has 52 characters, which leaves 27 of the 79 columns: 13 before it and 14 after.
  const std::string plain_start = "\x0c\r\n" + Blanks(13) +
                                  "Created by : TALVIREN.EXE Version 2.01 by Kalvo INC." +
                                  Blanks(14) + "\r\n";
  // An even remainder is not halved: 79 less 71 leaves 8, split 3 and 5. The colour file's 72
  // leaves 7, split 3 and 4.
  const std::string plain_separator = Blanks(3) + std::string(71, '\xc4') + Blanks(5) + "\r\n";
  const std::string color_start = "\x0c\x1b[2J\r\n\x1b[1;33;44m\x1b[1;1H" + Blanks(17) +
                                  "Created by : TALVIREN Ver 2.01 by Kalvo INC." + Blanks(18) +
                                  "\r\n\x1b[37;40m";
  const std::string color_separator = Blanks(3) + std::string(72, '\xc4') + Blanks(4) + "\r\n";
  const std::string long_name(60, 'B');
  struct Case {
    const char* what;
    ListKind kind;
    std::string bbs_name;
    std::string title_color;
    std::string title_line;  // without its line end
  } cases[] = {
      {"complete, 13-character board name", ListKind::kComplete, "Kalvo's Board", "1;33;40",
       Blanks(18) + "Complete Birthday Listing on Kalvo's Board" + Blanks(19)},
      {"monthly, empty board name", ListKind::kMonthly, "", "0;36;44",
       Blanks(27) + "Birthdays this Month on " + Blanks(28)},
      {"daily, empty board name", ListKind::kDaily, "", "1;37;41",
       Blanks(16) + " Wishes a Very Happy Birthday to the Following" + Blanks(17)},
      {"daily, title longer than the line, empty title colour", ListKind::kDaily, long_name, "",
       (long_name + " Wishes a Very Happy Birthday to the Following").substr(0, 79)},
  };
  for (const Case& c : cases) {
    PairFixture pair;
    // The other three colours share a value that no expected line holds, so using one of them for
    // the title would fail.
    WriteListingHeader(pair.ans(), pair.asc(), c.bbs_name, c.kind,
                       ColorScheme{c.title_color, "0;30;40", "0;30;40", "0;30;40"});
    std::string ans, asc;
    pair.Finish(&ans, &asc);
    EXPECT_EQ(asc, plain_start + c.title_line + "\r\n" + plain_separator) << c.what;
    EXPECT_EQ(ans,
              color_start + "\x1b[" + c.title_color + "m" + c.title_line + "\r\n" + color_separator)
        << c.what;
  }
}

}  // namespace
}  // namespace lister
