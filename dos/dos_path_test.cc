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
  std::set<std::string> directories;
  std::set<std::string> files;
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
  std::vector<std::string> ListDirectory(const std::string& path) const override {
    ++listings;
    std::vector<std::string> names;
    for (const auto* set : {&directories, &files}) {
      for (const std::string& entry : *set) {
        if (entry != Resolve(path) && Parent(entry) == Resolve(path))
          names.push_back(entry.substr(entry.rfind('/') + 1));
      }
    }
    return names;
  }

 private:
  // The host's own meaning of "." and ".." (no symlinks here).
  static std::string Resolve(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      std::string part = path.substr(start, end - start);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      start = end + 1;
    }
    std::string resolved = path.starts_with('/') ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) resolved += (i > 0 ? "/" : "") + parts[i];
    return resolved.empty() ? "." : resolved;
  }

  static std::string Parent(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
  }
};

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
  EXPECT_EQ(host.listings, 0);
  MapDosPath("TALVIREN.CFG", host);
  EXPECT_EQ(host.listings, 1);
}

}  // namespace
}  // namespace dos
