/*
 * Compares problem lines, character by character, with a host that gives fixed answers in place of
 * real directories and variables. One table pairs problems with their full lines, and two of its
 * rows then serve to check how ProblemLines joins them.
 */
#include "lister/run/problem_report.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace lister {
namespace {

// A host with drive C on /srv/bbs, holding /srv/bbs/RA and /srv/bbs/RA/USERS.BBS.
class BoardHost : public dos::HostView {
 public:
  std::optional<std::string> Environment(const std::string& name) const override {
    if (name == "TALVIREN_DRIVE_C") return "/srv/bbs";
    // Set but empty, unlike the unset names below: the expected lines give the two a different
    // reason.
    if (name == "TALVIREN_DRIVE_E") return "";
    return std::nullopt;
  }
  bool Exists(const std::string& path) const override {
    return IsDirectory(path) || path == "/srv/bbs/RA/USERS.BBS";
  }
  bool IsDirectory(const std::string& path) const override {
    return path == "/" || path == "/srv" || path == "/srv/bbs" || path == "/srv/bbs/RA";
  }
  std::vector<std::string> ListDirectory(const std::string& path) const override {
    if (path == "/srv/bbs") return {"RA"};
    if (path == "/srv/bbs/RA") return {"USERS.BBS"};
    return {};
  }
};

TEST(ProblemLine, NamesTheDosPathAndWhereItLeadsOnTheHost) {
  struct Case {
    Problem problem;
    const char* line;
  };
  // Parts found on the host take its spelling (ra becomes RA), parts not found keep the one given
  // (happy.txt). A missing file alone adds no reason, a missing directory before it does. In the
  // control byte row the line end, the tab and the escape each become one "?", and the printable
  // "[2J" stays.
  const Case cases[] = {
      {{"the user file cannot be opened", "C:\\RA\\users.bbs"},
       "talviren: the user file cannot be opened: C:\\RA\\users.bbs (/srv/bbs/RA/USERS.BBS)"},
      {{"the greeting file cannot be opened", "c:\\ra\\happy.txt"},
       "talviren: the greeting file cannot be opened: c:\\ra\\happy.txt (/srv/bbs/RA/happy.txt)"},
      {{"the user file cannot be opened", "C:\\NOWHERE\\users.bbs"},
       "talviren: the user file cannot be opened: C:\\NOWHERE\\users.bbs "
       "(/srv/bbs/NOWHERE/users.bbs): the directory C:\\NOWHERE (/srv/bbs/NOWHERE) does not exist"},
      {{"the user file cannot be opened", "C:\\RA\\USERS.BBS\\users.bbs"},
       "talviren: the user file cannot be opened: C:\\RA\\USERS.BBS\\users.bbs "
       "(/srv/bbs/RA/USERS.BBS/users.bbs): C:\\RA\\USERS.BBS (/srv/bbs/RA/USERS.BBS) is not a "
       "directory"},
      {{"the user file cannot be opened", "d:\\ra\\users.bbs"},
       "talviren: the user file cannot be opened: d:\\ra\\users.bbs: drive D: is not mapped: set "
       "TALVIREN_DRIVE_D"},
      {{"the user file cannot be opened", "E:\\RA\\users.bbs"},
       "talviren: the user file cannot be opened: E:\\RA\\users.bbs: drive E: is not mapped: "
       "TALVIREN_DRIVE_E is empty"},
      {{"no configuration file: the setup was declined", "talviren.cfg"},
       "talviren: no configuration file: the setup was declined: talviren.cfg"},
      {{"the greeting file cannot be opened", "C:\\A\nB\tC\x1b[2J"},
       "talviren: the greeting file cannot be opened: C:\\A?B?C?[2J (/srv/bbs/A?B?C?[2J)"},
      {{"the greeting board 0 is not a board of 1 to 200", ""},
       "talviren: the greeting board 0 is not a board of 1 to 200"},
  };
  BoardHost host;
  for (const Case& c : cases) {
    EXPECT_EQ(ProblemLine(c.problem, host), c.line) << c.problem.dos_path;
  }
  // The first and the last row, one with a path and one without; a row added before the last one
  // moves index 8.
  EXPECT_EQ(ProblemLines({cases[0].problem, cases[8].problem}, host),
            std::string(cases[0].line) + "\n" + cases[8].line + "\n");
  EXPECT_EQ(ProblemLines({}, host), "");
}

}  // namespace
}  // namespace lister
