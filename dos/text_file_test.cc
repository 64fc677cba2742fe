/*
 * Runs TextReader and TextWriter on real files in a temporary directory that is also the working
 * directory, so bare DOS names reach them. Reader cases compare the lines read from a byte string
 * with an expected list; the writer's main case compares the bytes on disk after Close. Error
 * numbers are pinned for failed opens, for use of a file that is not open and for a full disk.
 */
#include "dos/text_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "testutil/temp_dir.h"

namespace dos {
namespace {

// The file is made in lower case and opened in capitals, so each case also needs a name lookup
// that ignores case.
std::vector<std::string> ReadAllLines(const std::string& bytes) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  testutil::WriteFileBytes(dir.Join("text.cfg"), bytes);
  TextReader reader;
  std::vector<std::string> lines;
  EXPECT_EQ(reader.Open("TEXT.CFG"), 0);
  // Reads before asking AtEnd, the order that gives an empty file its one empty line. The cap of
  // 100000 lines turns a reader that never ends into a failure instead of a hang.
  do {
    std::string line;
    EXPECT_EQ(reader.ReadLine(&line), 0);
    lines.push_back(line);
  } while (!reader.AtEnd() && lines.size() < 100000);
  EXPECT_EQ(reader.Close(), 0);
  return lines;
}

TEST(TextReader, FollowsTheLineRules) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const std::string long_line(300, 'x');
  const Case cases[] = {
      {"empty file gives one empty line", "", {""}},
      {"CR LF", "A\r\nB\r\n", {"A", "B"}},
      {"CR alone", "A\rB", {"A", "B"}},
      {"last line without end", "A\r\nB", {"A", "B"}},
      {"lone LF is ordinary", "A\nB\nC", {"A\nB\nC"}},
      {"LF before CR is ordinary", "A\n\rB", {"A\n", "B"}},
      {"CR CR LF", "A\r\r\n", {"A", ""}},
      {"empty lines", "\r\n\r\nA", {"", "", "A"}},
      {"byte 26 ends the text",
       "A\r\n\x1a"
       "B\r\n",
       {"A"}},
      {"byte 26 inside a line",
       "AB\x1a"
       "CD",
       {"AB"}},
      {"byte 26 alone", "\x1a", {""}},
      {"255 characters, rest skipped", long_line + "\r\nB", {std::string(255, 'x'), "B"}},
      {"CR LF across a refill", std::string(16383, 'y') + "\r\nZ", {std::string(255, 'y'), "Z"}},
      {"8-bit characters", "\xc4\xb3\xfe\r\n", {"\xc4\xb3\xfe"}},
  };
  // In the refill case the CR is byte 16383 and the LF byte 16384, on either side of a 16 KiB
  // boundary.
  for (const Case& c : cases) EXPECT_EQ(ReadAllLines(c.bytes), c.lines) << c.name;
}

TEST(TextReader, ADirectoryOrAMissingFileDoesNotOpen) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  std::filesystem::create_directory(dir.Join("cfgdir"));
  TextReader reader;
  EXPECT_EQ(reader.Open("cfgdir"), 5);
  EXPECT_EQ(reader.Open("talviren.cfg"), 2);
  std::string line;
  EXPECT_EQ(reader.ReadLine(&line), 103);
}

TEST(TextWriter, EndsLinesInCrLfWithNoEndOfFileByte) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  testutil::WriteFileBytes(dir.Join("TODAY.ASC"), "old old old old");
  TextWriter writer;
  ASSERT_EQ(writer.Create("today.asc"), 0);
  ASSERT_EQ(writer.WriteLine("A"), 0);
  ASSERT_EQ(writer.Write("B"), 0);
  ASSERT_EQ(writer.Write("C"), 0);
  ASSERT_EQ(writer.WriteLine(), 0);
  std::string big(100000, 'z');  // more than one buffer
  ASSERT_EQ(writer.WriteLine(big), 0);
  ASSERT_EQ(writer.Close(), 0);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("TODAY.ASC")),
            std::string("A\r\nBC\r\n") + big + "\r\n");
  EXPECT_EQ(writer.Write("x"), 103);
}

TEST(TextWriter, AFullDiskGives101) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  TextWriter writer;
  ASSERT_EQ(writer.Create("full.ans"), 0);
  SetWriteLimitForTesting(4);
  int error = writer.WriteLine("too long for the disk");
  // Writes are buffered, so the 4-byte limit may show in WriteLine or not until Close.
  if (error == 0) error = writer.Close();
  SetWriteLimitForTesting(-1);
  EXPECT_EQ(error, 101);
}

}  // namespace
}  // namespace dos
