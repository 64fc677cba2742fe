#include "console/fatal.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(RuntimeErrorLine, NamesTheErrorAndKeepsToOneLine) {
  EXPECT_EQ(RuntimeErrorLine("talviren", kErrorPathNotFound, "open D:\\RA\\msgtxt.bbs: a hint"),
            "talviren: runtime error 3 (path not found) at open D:\\RA\\msgtxt.bbs: a hint");
  EXPECT_EQ(RuntimeErrorLine("talviren", kErrorDiskWrite, "write A\nB\rC\tD\x1b[2J\x7f"),
            "talviren: runtime error 101 (write failed, disk full) at write A?B?C?D?[2J?");
  EXPECT_EQ(RuntimeErrorLine("talviren", 42, "read X"),
            "talviren: runtime error 42 (unknown error) at read X");
}

}  // namespace
}  // namespace console
