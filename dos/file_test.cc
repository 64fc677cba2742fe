/*
 * Checks File and the free functions beside it against real files in temporary directories, giving
 * DOS names on one side and reading host names on the other. Calls answer with a DOS or Pascal
 * run-time error number, 0 for success, and put the count of bytes moved in a separate variable,
 * so a short write can report both. Drive variables and the write limit outlive a single File, so
 * the tests that set them also put them back.
 */
#include "dos/file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testutil/temp_dir.h"

namespace dos {
namespace {

// Folds only a to z, by the distance of 32 between the ASCII cases ('a' 97 to 'A' 65); other bytes
// of a host path stay as they are.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
  return text;
}

// A directory is listed in no fixed order, so the names are sorted by bytes to compare with a
// written-out list.
std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(File, OpenFailuresCarryDosNumbers) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  std::filesystem::create_directory(dir.Join("RA"));
  File file;
  // 2 is a missing file in a directory that exists, 3 a missing directory on the way, 5 a
  // directory where a file is wanted, with or without the closing backslash.
  EXPECT_EQ(file.Open("missing.bbs", OpenMode::kRead), 2);
  EXPECT_EQ(file.Open("nodir\\missing.bbs", OpenMode::kRead), 3);
  EXPECT_EQ(file.Open("ra", OpenMode::kRead), 5);
  EXPECT_EQ(file.Open("RA\\", OpenMode::kReadWrite), 5);
  EXPECT_EQ(file.Create("ra"), 5);
  EXPECT_FALSE(file.is_open());
  // None of the failed calls left anything open, so Close gives 103, the Pascal run-time error for
  // a file that is not open.
  EXPECT_EQ(file.Close(), 103);
}

TEST(File, CreateReplacesAFileOfAnotherLetterCase) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  std::filesystem::create_directory(dir.Join("Ra"));
  testutil::WriteFileBytes(dir.Join("Ra/USERS.BBS"), "old contents");
  File file;
  ASSERT_EQ(file.Create("ra\\users.bbs"), 0);
  size_t done = 0;
  // Shorter than "old contents", so bytes left over from the old file would show in the
  // comparison.
  ASSERT_EQ(file.Write("new", 3, &done), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(NamesIn(dir.Join("Ra")), std::vector<std::string>{"USERS.BBS"});
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("Ra/USERS.BBS")), "new");

  // With no file to match, the last name keeps the letters it was given, while "ra" still leads to
  // the existing "Ra".
  ASSERT_EQ(file.Create("ra\\New.Txt"), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(NamesIn(dir.Join("Ra")), (std::vector<std::string>{"New.Txt", "USERS.BBS"}));
}

TEST(File, UpperCasedHostPathsAndDriveVariablesFindTheirFiles) {
  testutil::TempDir dir;
  std::filesystem::create_directory(dir.Join("Sub"));
  testutil::WriteFileBytes(dir.Join("Sub/users.bbs"), "x");
  File file;
  // A host directory from the configuration, upper-cased and given a backslash.
  EXPECT_EQ(file.Open(Upper(dir.Join("Sub")) + "\\USERS.BBS", OpenMode::kRead), 0);
  // The variable names the host directory that stands for drive Q, and the small "q:" below must
  // find it too.
  ASSERT_EQ(setenv("TALVIREN_DRIVE_Q", dir.path().c_str(), 1), 0);
  EXPECT_EQ(file.Open("q:\\SUB\\Users.Bbs", OpenMode::kReadWrite), 0);
  ASSERT_EQ(unsetenv("TALVIREN_DRIVE_Q"), 0);
  // Without its variable the drive leads nowhere, which counts as a missing path (3), not a
  // missing file.
  EXPECT_EQ(file.Open("Q:\\SUB\\USERS.BBS", OpenMode::kRead), 3);
}

// A name in another letter case opens what the lookup takes: the exact name, else the first
// of its letter cases in byte order (capitals before small letters), a directory included.
TEST(File, OpenTakesTheExactNameElseTheFirstLetterCaseInByteOrder) {
  struct Case {
    std::vector<std::string> files;
    std::string directory;  // made as a directory, when not empty
    std::string opens;      // the file whose bytes are read, or empty for error 5
  };
  // Capitals have the lower byte values: "MSGHDR.BBS" beats "Msghdr.bbs" at the second letter, and
  // "Msghdr.bbs" beats "mSGHDR.BBS" at the first. An exact "msghdr.bbs" wins although it sorts
  // last. In the last row the directory is the lookup's choice, and its error 5 stands; the
  // regular file is not tried instead.
  const Case cases[] = {
      {{"MSGHDR.BBS"}, "", "MSGHDR.BBS"},
      {{"Msghdr.bbs", "MSGHDR.BBS"}, "", "MSGHDR.BBS"},
      {{"MSGHDR.BBS", "msghdr.bbs"}, "", "msghdr.bbs"},
      {{"Msghdr.bbs"}, "", "Msghdr.bbs"},
      {{"mSGHDR.BBS", "Msghdr.bbs"}, "", "Msghdr.bbs"},
      {{"Msghdr.bbs"}, "MSGHDR.BBS", ""},
  };
  for (const Case& c : cases) {
    testutil::TempDir dir;
    testutil::ScopedChdir here(dir.path());
    // Each file holds its own name, so the bytes read tell which one was opened.
    for (const std::string& name : c.files) testutil::WriteFileBytes(dir.Join(name), name);
    if (!c.directory.empty()) std::filesystem::create_directory(dir.Join(c.directory));
    File file;
    const int error = file.Open("msghdr.bbs", OpenMode::kRead);
    SCOPED_TRACE(c.files.front() + " -> " + c.opens);
    if (c.opens.empty()) {
      EXPECT_EQ(error, 5);
      continue;
    }
    ASSERT_EQ(error, 0);
    std::string bytes(32, '\0');
    size_t done = 0;
    ASSERT_EQ(file.Read(bytes.data(), bytes.size(), &done), 0);
    EXPECT_EQ(bytes.substr(0, done), c.opens);
  }
}

TEST(File, PathsOnADriveStayInItsDirectory) {
  testutil::TempDir dir;
  std::filesystem::create_directory(dir.Join("drive"));
  testutil::WriteFileBytes(dir.Join("outside"), "outside");
  ASSERT_EQ(setenv("TALVIREN_DRIVE_Q", dir.Join("drive").c_str(), 1), 0);
  File file;
  // A ".." at the root of the drive goes nowhere, so this means drive/outside, which does not
  // exist yet; the file above the drive must not be found. The form without a backslash after the
  // colon behaves alike.
  EXPECT_EQ(file.Open("Q:\\..\\outside", OpenMode::kRead), 2);
  EXPECT_EQ(file.Open("q:..\\OUTSIDE", OpenMode::kReadWrite), 2);
  // Two steps up still end at the drive's root, so the new file is drive/outside and the one above
  // keeps its bytes.
  ASSERT_EQ(file.Create("Q:\\..\\..\\outside"), 0);
  size_t done = 0;
  ASSERT_EQ(file.Write("inside", 6, &done), 0);
  ASSERT_EQ(file.Close(), 0);
  ASSERT_EQ(unsetenv("TALVIREN_DRIVE_Q"), 0);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("outside")), "outside");
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("drive/outside")), "inside");
}

TEST(File, ReadsWritesSeeksAndTruncates) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  File file;
  ASSERT_EQ(file.Create("data.bin"), 0);
  size_t done = 0;
  ASSERT_EQ(file.Write("abcdef", 6, &done), 0);
  EXPECT_EQ(done, 6u);
  // Positions count from 0, so 2 is the "c"; the read asks for 8 bytes and gets the 4 that remain.
  ASSERT_EQ(file.Seek(2), 0);
  char buffer[8] = {};
  ASSERT_EQ(file.Read(buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(std::string(buffer, done), "cdef");
  // At the end of the file a read succeeds with 0 bytes; it is no error.
  ASSERT_EQ(file.Read(buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(done, 0u);
  // Truncate takes no size: it cuts at the current position, here after "abc".
  ASSERT_EQ(file.Seek(3), 0);
  ASSERT_EQ(file.Truncate(), 0);
  int64_t size = 0;
  ASSERT_EQ(file.Size(&size), 0);
  EXPECT_EQ(size, 3);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("data.bin")), "abc");
}

TEST(File, WriteLimitGivesAShortWriteWith101) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  File file;
  ASSERT_EQ(file.Create("full.bin"), 0);
  // The limit is on the file's size. After 7 bytes there is room for 3 of the next 9, so "789" is
  // written and the call gives 101, the Pascal run-time error for a failed disk write; then not
  // even one byte fits.
  SetWriteLimitForTesting(10);
  size_t done = 0;
  EXPECT_EQ(file.Write("0123456", 7, &done), 0);
  EXPECT_EQ(file.Write("789ABCDEF", 9, &done), 101);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(file.Write("X", 1, &done), 101);
  EXPECT_EQ(done, 0u);
  // Overwriting needs no new space; only the part past the end is refused.
  EXPECT_EQ(file.WriteAt(8, "ab", 2, &done), 0);
  // The "c" replaces the byte at 9, and the "d" would be the eleventh byte, so one byte is done
  // and the file ends in "ac".
  EXPECT_EQ(file.WriteAt(9, "cd", 2, &done), 101);
  EXPECT_EQ(done, 1u);
  // -1 lifts the limit. The "Z" lands at 10, behind "01234567ac", which shows that WriteAt leaves
  // the position for Write where it was.
  SetWriteLimitForTesting(-1);
  EXPECT_EQ(file.Write("Z", 1, &done), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("full.bin")), "01234567acZ");
}

// Makes a FIFO, a socket, a symlink to a device and a dangling symlink in `dir`, under the
// names "fifo", "socket", "device" and "dangling"; a directory "dir", a regular file "file" and a
// symlink "link" to the file "target".
void MakeSpecialFiles(const testutil::TempDir& dir) {
  ASSERT_EQ(mkfifo(dir.Join("fifo").c_str(), 0666), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir.Join("socket");
  // sun_path is a small fixed array. Being strictly shorter leaves room for the closing zero,
  // which the zeroed address already holds.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The name that bind made stays in the directory after the socket is closed.
  close(sock);
  std::filesystem::create_symlink("/dev/zero", dir.Join("device"));
  std::filesystem::create_symlink(dir.Join("nowhere"), dir.Join("dangling"));
  std::filesystem::create_directory(dir.Join("dir"));
  testutil::WriteFileBytes(dir.Join("file"), "file");
  testutil::WriteFileBytes(dir.Join("target"), "target");
  std::filesystem::create_symlink(dir.Join("target"), dir.Join("link"));
}

// Opening never waits for a FIFO's other end, and takes nothing but a regular file: a hang
// here ends the test binary at its time limit.
TEST(File, OpenAndCreateTakeOnlyRegularFilesAndFollowSymlinks) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  MakeSpecialFiles(dir);
  struct Case {
    const char* name;
    int open_read, open_read_write, create;
  };
  // "dangling" differs by call: there is no file to open (2), but Create follows the link and
  // makes the file it points to (0). "link" works in all three, since it ends at a regular file.
  const Case cases[] = {
      {"fifo", 5, 5, 5},     {"socket", 5, 5, 5}, {"device", 5, 5, 5},
      {"dangling", 2, 2, 0}, {"dir", 5, 5, 5},    {"link", 0, 0, 0},
  };
  for (const Case& c : cases) {
    File file;
    EXPECT_EQ(file.Open(c.name, OpenMode::kRead), c.open_read) << c.name;
    EXPECT_EQ(file.Open(c.name, OpenMode::kReadWrite), c.open_read_write) << c.name;
    EXPECT_EQ(file.Create(c.name), c.create) << c.name;
  }
  // A symlink (a listing the sysop links elsewhere) is written through, and stays a symlink.
  File file;
  ASSERT_EQ(file.Create("LINK"), 0);
  size_t done = 0;
  ASSERT_EQ(file.Write("new", 3, &done), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Join("link")));
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("target")), "new");
  // Made, empty, by the Create of "dangling" in the loop.
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("nowhere")), "");
}

// A work file opened again during a run refuses a symlink put in its place; a plain file opens.
TEST(File, OpenWithoutFollowingRefusesEverySymlink) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  MakeSpecialFiles(dir);
  // "dangling" gives 5 here, not the 2 of a following open, because the link itself is refused
  // before its target matters.
  const std::pair<const char*, int> cases[] = {{"link", 5}, {"dangling", 5}, {"file", 0}};
  for (const auto& [name, expected] : cases) {
    File file;
    EXPECT_EQ(file.Open(name, OpenMode::kReadWrite, Links::kDoNotFollow), expected) << name;
  }
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("target")), "target");
}

// Whatever stands under a work file's name is replaced by a fresh regular file; nothing it
// pointed to is touched.
TEST(File, CreateNewReplacesWhatStandsUnderTheNameWithoutFollowingIt) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  MakeSpecialFiles(dir);
  // The two names differ where the DOS name is in other letters; the fresh file must take the
  // host's spelling, "fifo" for "FIFO".
  struct Case {
    const char* dos_name;
    const char* host_name;
  };
  const Case cases[] = {{"FIFO", "fifo"},         {"socket", "socket"}, {"device", "device"},
                        {"dangling", "dangling"}, {"File", "file"},     {"link", "link"}};
  for (const Case& c : cases) {
    File file;
    ASSERT_EQ(file.CreateNew(c.dos_name), 0) << c.dos_name;
    size_t done = 0;
    ASSERT_EQ(file.Write("work", 4, &done), 0) << c.dos_name;
    ASSERT_EQ(file.Close(), 0) << c.dos_name;
    const std::string host = dir.Join(c.host_name);
    // symlink_status looks at the name itself; a look that follows links would call a surviving
    // "link" regular too.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(host)))
        << c.dos_name;
    EXPECT_EQ(testutil::ReadFileBytes(host), "work") << c.dos_name;
  }
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("target")), "target");
  EXPECT_FALSE(std::filesystem::exists(dir.Join("nowhere")));
  // The same eight names as before, so no replacement left a second spelling or a temporary file
  // behind.
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"dangling", "device", "dir", "fifo",
                                                           "file", "link", "socket", "target"}));

  File file;
  // A directory is the exception: it is not replaced, and the call gives 5.
  EXPECT_EQ(file.CreateNew("DIR"), 5);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Join("dir")));
  EXPECT_EQ(file.CreateNew("nodir\\work.bd"), 3);
  EXPECT_EQ(file.CreateNew("fresh.bd"), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.Join("fresh.bd")));
}

TEST(File, KindOfFileTellsMissingRegularDirectoryAndOther) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  MakeSpecialFiles(dir);
  struct Case {
    const char* name;
    FileKind followed, not_followed;
  };
  // Not following, a symlink is kOther whatever it points to; following, it takes the kind of its
  // target, or kMissing when there is none. A missing directory on the way is kMissing as well,
  // since this call has no error number to give.
  const Case cases[] = {
      {"FILE", FileKind::kRegular, FileKind::kRegular},
      {"link", FileKind::kRegular, FileKind::kOther},
      {"dir", FileKind::kDirectory, FileKind::kDirectory},
      {"fifo", FileKind::kOther, FileKind::kOther},
      {"socket", FileKind::kOther, FileKind::kOther},
      {"device", FileKind::kOther, FileKind::kOther},
      {"dangling", FileKind::kMissing, FileKind::kOther},
      {"missing", FileKind::kMissing, FileKind::kMissing},
      {"nodir\\file", FileKind::kMissing, FileKind::kMissing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindOfFile(c.name, Links::kFollow), c.followed) << c.name;
    EXPECT_EQ(KindOfFile(c.name, Links::kDoNotFollow), c.not_followed) << c.name;
  }
}

TEST(EraseFile, ErasesInAnyLetterCaseAndReportsFailures) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  testutil::WriteFileBytes(dir.Join("GreeTemp.BBS"), "x");
  std::filesystem::create_directory(dir.Join("sub"));
  EXPECT_EQ(EraseFile("greetemp.bbs"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Join("GreeTemp.BBS")));
  // The first call took the file, so the same name is now missing (2).
  EXPECT_EQ(EraseFile("greetemp.bbs"), 2);
  EXPECT_EQ(EraseFile("nodir\\greetemp.bbs"), 3);
  EXPECT_EQ(EraseFile("SUB"), 5);
}

TEST(CanCreateIn, AnswersForWritableDirectoriesOnly) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  std::filesystem::create_directory(dir.Join("Txt"));
  testutil::WriteFileBytes(dir.Join("file.txt"), "x");
  // A directory may be given with or without its closing backslash, as the "TXT" below shows.
  EXPECT_TRUE(CanCreateIn("txt\\"));
  EXPECT_TRUE(CanCreateIn("."));
  EXPECT_FALSE(CanCreateIn("nodir\\"));
  EXPECT_FALSE(CanCreateIn("file.txt"));
  if (geteuid() != 0) {  // root writes through the permissions
    // Read and search rights stay, so the lookup still finds the directory and only the missing
    // write right can make the answer false.
    std::filesystem::permissions(
        dir.Join("Txt"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(CanCreateIn("TXT"));
  }
}

TEST(RenameFile, ReplacesTheTargetInItsOwnLetterCaseAndReportsFailures) {
  testutil::TempDir dir;
  testutil::ScopedChdir here(dir.path());
  testutil::WriteFileBytes(dir.Join("Board.CFG"), "old");
  testutil::WriteFileBytes(dir.Join("board.new"), "new");
  std::filesystem::create_directory(dir.Join("sub"));
  // The target keeps its own spelling "Board.CFG", not that of either argument, and the source
  // name is gone.
  EXPECT_EQ(RenameFile("BOARD.NEW", "board.cfg"), 0);
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"Board.CFG", "sub"}));
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("Board.CFG")), "new");
  EXPECT_EQ(RenameFile("board.new", "board.cfg"), 2);
  EXPECT_EQ(RenameFile("board.cfg", "nodir\\board.cfg"), 3);
  EXPECT_EQ(RenameFile("board.cfg", "sub"), 5);  // a directory is no file to replace
  // The renames that failed with 3 and 5 left their source in place with its bytes.
  EXPECT_EQ(testutil::ReadFileBytes(dir.Join("Board.CFG")), "new");
}

}  // namespace
}  // namespace dos
