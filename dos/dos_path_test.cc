/*
 * Checks how DOS paths are mapped to host paths, and what is said of a path that fails, against a
 * host held in memory as drive variables, directory paths and file paths. Board() builds that host
 * afresh for each test that needs one, and the mapping asks it through the HostView interface. The
 * cases stand in tables, run by a loop that prints the DOS path on a mismatch, so a new case is
 * usually one more row. Expected answers rest on which entries Board() holds, so adding or
 * renaming an entry can change rows in several tests.
 */
#include "dos/dos_path.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace dos {
namespace {

// A host of a few directories and files, named by their host paths.
class FakeHost : public HostView {
 public:
  std::map<std::string, std::string> environment;
  // Entries here and in files must be written in the form Resolve gives, without a trailing slash,
  // "." or ".." parts, because lookups compare resolved text. The current directory is the entry
  // ".".
  std::set<std::string> directories;
  std::set<std::string> files;
  // Mutable because ListDirectory is const; it counts the calls, so that a test can tell a direct
  // look from a search.
  mutable int listings = 0;

  std::optional<std::string> Environment(const std::string& name) const override {
    auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  }
  bool Exists(const std::string& path) const override {
    return directories.contains(Resolve(path)) || files.contains(Resolve(path));
  }
  bool IsDirectory(const std::string& path) const override {
    return directories.contains(Resolve(path));
  }
  // Finds the children by scanning both sets for entries whose parent is the directory.
  // Directories come before files, so the names are not in byte order overall: "." gives "work"
  // before "talviren.cfg". The choice between several matches therefore cannot lean on the
  // listing's order.
  std::vector<std::string> ListDirectory(const std::string& path) const override {
    ++listings;
    std::vector<std::string> names;
    for (const auto* set : {&directories, &files}) {
      for (const std::string& entry : *set) {
        // Parent gives "/" for "/" and "." for ".", so without the first test these two would be
        // listed as their own children.
        if (entry != Resolve(path) && Parent(entry) == Resolve(path))
          names.push_back(entry.substr(entry.rfind('/') + 1));
      }
    }
    return names;
  }

 private:
  // The host's own meaning of "." and ".." (no symlinks here).
  static std::string Resolve(const std::string& path) {
    // The text alone is folded, without asking whether a name exists: "nope/../talviren.cfg"
    // becomes "talviren.cfg", which is a file here. The mapping must look at "nope" itself to
    // answer 3 for that path.
    std::vector<std::string> parts;
    size_t start = 0;
    // The last part ends at path.size(), which sets start one past it and ends the loop. A start
    // equal to the size is still valid for substr and gives an empty part, which is dropped.
    while (start <= path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      std::string part = path.substr(start, end - start);
      if (part == "..") {
        // With nothing left to take back, ".." changes nothing, so "/.." stays "/".
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      start = end + 1;
    }
    std::string resolved = path.starts_with('/') ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) resolved += (i > 0 ? "/" : "") + parts[i];
    // An empty path, or one folded away such as "work/..", is the current directory and must match
    // the entry ".".
    return resolved.empty() ? "." : resolved;
  }

  // Expects a resolved path; a name without a slash lies in ".".
  static std::string Parent(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
  }
};

// Drives C and E lead to the same directory, E with a trailing slash to show that the slash is not
// doubled in the result. D has no variable. The three spellings of "dup" differ only in letter
// case, to test which one is chosen.
FakeHost Board() {
  FakeHost host;
  host.environment["TALVIREN_DRIVE_C"] = "/srv/bbs";
  host.environment["TALVIREN_DRIVE_E"] = "/srv/bbs/";
  host.directories = {"/", ".", "/srv", "/srv/bbs", "/srv/bbs/RA", "/srv/bbs/RA/TxtFiles", "work"};
  host.files = {"/srv/bbs/RA/USERS.BBS",
                "/srv/bbs/RA/TxtFiles/todaybir.ans",
                "talviren.cfg",
                "work/Kalvo.Dat",
                "work/DUP",
                "work/Dup",
                "work/dup"};
  return host;
}

// One row of a mapping table: the DOS path, the DOS error it gives (0 for none) and, when it
// maps, the host path.
struct MappingCase {
  const char* dos_path;
  int dos_error;
  // Compared only when dos_error is 0; failing rows leave it "".
  const char* host_path;
};

template <size_t N>
void ExpectMappings(const MappingCase (&cases)[N]) {
  FakeHost host = Board();
  for (const MappingCase& c : cases) {
    MappedPath mapped = MapDosPath(c.dos_path, host);
    EXPECT_EQ(mapped.dos_error, c.dos_error) << c.dos_path;
    if (c.dos_error == 0) {
      EXPECT_EQ(mapped.host_path, c.host_path) << c.dos_path;
    }
  }
}

TEST(MapDosPath, MapsDrivesSeparatorsAndLetterCase) {
  // "work\dup" takes the exact name although "DUP" sorts first; "work\dUp" has no exact match and
  // takes "DUP", since capitals come before small letters in byte order. TODAYBIR.ASC matches
  // nothing, so it keeps its own spelling below the matched "TxtFiles".
  const MappingCase cases[] = {
      {"C:\\RA\\USERS.BBS", 0, "/srv/bbs/RA/USERS.BBS"},
      {"c:\\ra\\users.bbs", 0, "/srv/bbs/RA/USERS.BBS"},
      {"C:/RA//\\USERS.BBS", 0, "/srv/bbs/RA/USERS.BBS"},
      {"E:\\RA\\USERS.BBS", 0, "/srv/bbs/RA/USERS.BBS"},
      {"C:\\RA\\TXTFILES\\TODAYBIR.ANS", 0, "/srv/bbs/RA/TxtFiles/todaybir.ans"},
      {"C:\\RA\\TXTFILES\\TODAYBIR.ASC", 0, "/srv/bbs/RA/TxtFiles/TODAYBIR.ASC"},
      {"C:\\RA\\TxtFiles\\todaybir.ANS", 0, "/srv/bbs/RA/TxtFiles/todaybir.ans"},
      {"C:\\RA\\", 0, "/srv/bbs/RA"},
      {"C:", 0, "/srv/bbs"},
      {"\\SRV\\BBS\\RA\\USERS.BBS", 0, "/srv/bbs/RA/USERS.BBS"},
      {"/SRV/BBS/RA\\users.bbs", 0, "/srv/bbs/RA/USERS.BBS"},
      {"TALVIREN.CFG", 0, "talviren.cfg"},
      {"Work\\KALVO.DAT", 0, "work/Kalvo.Dat"},
      {"work\\dup", 0, "work/dup"},
      {"work\\dUp", 0, "work/DUP"},
      {"C:\\NOPE\\USERS.BBS", 3, ""},
      {"C:\\RA\\USERS.BBS\\X", 3, ""},
      {"D:\\RA\\USERS.BBS", 3, ""},
      {"d:users.bbs", 3, ""},
  };
  ExpectMappings(cases);
}

TEST(MapDosPath, DotDotOnADriveStopsAtItsRootAndKeepsTheHostsMeaningElsewhere) {
  // In the row with four "..", the first two take back TXTFILES and RA and the other two stay at
  // the drive's root, so TODAYBIR.ANS is sought in /srv/bbs and kept as written. Without a drive
  // the ".." remains in the host path, and the next name is matched in the directory it leads to.
  const MappingCase cases[] = {
      {"C:\\..\\..\\RA\\USERS.BBS", 0, "/srv/bbs/RA/USERS.BBS"},
      {"C:..\\RA\\USERS.BBS", 0, "/srv/bbs/RA/USERS.BBS"},
      {"c:..\\..\\..\\tmp\\X", 3, ""},
      {"C:\\..\\..\\..\\OUTSIDE", 0, "/srv/bbs/OUTSIDE"},
      {"C:\\RA\\TXTFILES\\..\\..\\..\\..\\TODAYBIR.ANS", 0, "/srv/bbs/TODAYBIR.ANS"},
      {"C:\\RA\\.\\TxtFiles\\..\\USERS.BBS", 0, "/srv/bbs/RA/USERS.BBS"},
      {"C:\\RA\\..", 0, "/srv/bbs"},
      {"C:\\..\\", 0, "/srv/bbs"},
      {"E:\\..\\RA\\..\\..\\RA\\", 0, "/srv/bbs/RA"},
      {"C:\\NOPE\\..\\USERS.BBS", 3, ""},
      {"C:\\RA\\USERS.BBS\\..\\X", 3, ""},
      {"Work\\..\\TALVIREN.CFG", 0, "work/../talviren.cfg"},
      {"\\SRV\\..\\SRV\\BBS\\RA\\USERS.BBS", 0, "/srv/../srv/bbs/RA/USERS.BBS"},
      {"nope\\..\\talviren.cfg", 3, ""},
  };
  ExpectMappings(cases);
  FakeHost host = Board();
  // The quick path of an open takes names as written: on a drive it gives way to the mapping.
  EXPECT_EQ(LiteralHostPath("C:\\RA\\..\\RA\\USERS.BBS", host), std::nullopt);
  EXPECT_EQ(LiteralHostPath("work\\..\\talviren.cfg", host), "work/../talviren.cfg");
}

TEST(MapDosPath, ExactNamesNeedNoDirectoryListing) {
  FakeHost host = Board();
  EXPECT_EQ(MapDosPath("talviren.cfg", host).host_path, "talviren.cfg");
  EXPECT_EQ(MapDosPath("C:\\RA\\USERS.BBS", host).host_path, "/srv/bbs/RA/USERS.BBS");
  // Must come before the next mapping, because the count runs on for the life of the host.
  EXPECT_EQ(host.listings, 0);
  // Only the listing matters here: the exact name is not found, so the current directory is
  // searched once.
  MapDosPath("TALVIREN.CFG", host);
  EXPECT_EQ(host.listings, 1);
}

TEST(DosPathParts, DriveAndDirectoryAsWritten) {
  struct Case {
    const char* dos_path;
    std::optional<char> drive;
    const char* directory;
  };
  // DriveOf capitalises the letter while DirectoryOf keeps the spelling, as "c:ALL" shows. A digit
  // is no drive letter, so "1:" is ordinary text and the directory ends at the separator.
  const Case cases[] = {
      {"C:\\RA\\ALLBIRTH", 'C', "C:\\RA\\"},
      {"c:ALL", 'C', "c:"},
      {"d:", 'D', "d:"},
      {"RA/TXT\\x", std::nullopt, "RA/TXT\\"},
      {"ALL", std::nullopt, ""},
      {"1:\\X", std::nullopt, "1:\\"},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriveOf(c.dos_path), c.drive) << c.dos_path;
    EXPECT_EQ(DirectoryOf(c.dos_path), c.directory) << c.dos_path;
  }
  EXPECT_EQ(DriveVariable('C'), "TALVIREN_DRIVE_C");
}

TEST(FollowDosPath, SaysWhereAPathLeadsOrWhyNot) {
  using Kind = PathWhereabouts::Kind;
  struct Case {
    const char* dos_path;
    Kind kind;
    const char* host_path;
    const char* why;
  };
  // For "c:\ra\txtfiles\nope\" the host path keeps the typed letter case, while the message shows
  // the matched directories "RA/TxtFiles". The trailing separator makes "nope" a directory that
  // must exist, whereas NEW.TXT as a last name may be missing. The last row has no host path, as a
  // drive path with ".." has no literal form.
  const Case cases[] = {
      {"c:\\ra\\users.bbs", Kind::kLeads, "/srv/bbs/RA/USERS.BBS", ""},
      {"C:\\RA\\NEW.TXT", Kind::kLeads, "/srv/bbs/RA/NEW.TXT", ""},
      {"D:\\RA\\USERS.BBS", Kind::kUnmappedDrive, "",
       "drive D: is not mapped: set TALVIREN_DRIVE_D"},
      {"f:users.bbs", Kind::kEmptyDriveVariable, "",
       "drive F: is not mapped: TALVIREN_DRIVE_F is empty"},
      {"C:\\RA\\NOPE\\DEEP\\X", Kind::kMissingDirectory, "/srv/bbs/RA/NOPE/DEEP/X",
       "the directory C:\\RA\\NOPE (/srv/bbs/RA/NOPE) does not exist"},
      {"c:\\ra\\txtfiles\\nope\\", Kind::kMissingDirectory, "/srv/bbs/ra/txtfiles/nope",
       "the directory c:\\ra\\txtfiles\\nope (/srv/bbs/RA/TxtFiles/nope) does not exist"},
      {"C:\\RA\\USERS.BBS\\X", Kind::kNotADirectory, "/srv/bbs/RA/USERS.BBS/X",
       "C:\\RA\\USERS.BBS (/srv/bbs/RA/USERS.BBS) is not a directory"},
      {"nope\\x.cfg", Kind::kMissingDirectory, "nope/x.cfg", "the directory nope does not exist"},
      {"C:\\NOPE\\..\\USERS.BBS", Kind::kMissingDirectory, "",
       "the directory C:\\NOPE (/srv/bbs/NOPE) does not exist"},
  };
  FakeHost host = Board();
  // Set but empty, unlike D, which is not set at all; the two give different messages.
  host.environment["TALVIREN_DRIVE_F"] = "";
  for (const Case& c : cases) {
    const PathWhereabouts whereabouts = FollowDosPath(c.dos_path, host);
    EXPECT_EQ(whereabouts.kind, c.kind) << c.dos_path;
    EXPECT_EQ(whereabouts.host_path, c.host_path) << c.dos_path;
    EXPECT_EQ(WhyNowhere(whereabouts), c.why) << c.dos_path;
    // The mapping and this answer agree on whether the path leads anywhere.
    EXPECT_EQ(MapDosPath(c.dos_path, host).dos_error == 0, c.kind == Kind::kLeads) << c.dos_path;
  }
  // A drive whose directory is not there: the mapping gives a path, but nothing can be opened or
  // made under it.
  host.environment["TALVIREN_DRIVE_G"] = "/srv/gone";
  // The first directory missing on the way is named, here the drive's root and not RA below it.
  EXPECT_EQ(WhyNowhere(FollowDosPath("g:\\RA\\USERS.BBS", host)),
            "the directory g:\\ (/srv/gone) does not exist");
}

TEST(DescribeFailedPath, ShowsAPathOnceWhenBothFormsAreTheSameTextAndHintsAtTheCause) {
  struct Case {
    int dos_error;
    const char* dos_path;
    const char* text;
  };
  // The error number is given, not found from the path, and it selects the hint: 2 names the
  // missing file and the directory searched, 3 explains why the path leads nowhere, and 5 adds a
  // hint for a directory but none for the plain file talviren.cfg. "kalvo.dat" counts as missing
  // because Kalvo.Dat lies in work, not in the current directory.
  const Case cases[] = {
      {2, "C:\\RA\\MSGHDR.BBS",
       "C:\\RA\\MSGHDR.BBS (/srv/bbs/RA/MSGHDR.BBS): there is no MSGHDR.BBS in /srv/bbs/RA, in "
       "any letter case"},
      {2, "kalvo.dat",
       "kalvo.dat: there is no kalvo.dat in the current directory, in any letter case"},
      {3, "D:\\RA\\MSGBASE\\msgtxt.bbs",
       "D:\\RA\\MSGBASE\\msgtxt.bbs: drive D: is not mapped: set TALVIREN_DRIVE_D"},
      {3, "C:\\NODIR\\ALL.ANS",
       "C:\\NODIR\\ALL.ANS (/srv/bbs/NODIR/ALL.ANS): the directory C:\\NODIR (/srv/bbs/NODIR) "
       "does not exist"},
      {5, "C:\\RA", "C:\\RA (/srv/bbs/RA): it is a directory"},
      {5, "talviren.cfg", "talviren.cfg"},
      {101, "C:\\RA\\USERS.BBS", "C:\\RA\\USERS.BBS (/srv/bbs/RA/USERS.BBS)"},
  };
  const FakeHost host = Board();
  for (const Case& c : cases) {
    EXPECT_EQ(DescribeFailedPath(c.dos_error, c.dos_path, host), c.text) << c.dos_path;
  }
}

}  // namespace
}  // namespace dos
