#include "dos/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dos/file.h"
#include "testutil/lock_holder.h"
#include "testutil/temp_dir.h"

namespace dos {
namespace {

class FileLockTest : public ::testing::Test {
 protected:
  FileLockTest() : here_(dir_.path()) {
    testutil::WriteFileBytes(dir_.Join("MSGINFO.BBS"), std::string(406, '\0'));
  }
  testutil::TempDir dir_;
  testutil::ScopedChdir here_;
};

TEST_F(FileLockTest, AnotherHolderOfEitherByteOrTheFlockKeepsItFromUs) {
  struct Case {
    const char* name;
    int byte;  // or testutil::LockHolder::kFlock
    bool taken;
  };
  const Case cases[] = {
      {"byte 406", 406, false},
      {"byte 407", 407, false},
      {"flock", testutil::LockHolder::kFlock, false},
      {"byte 408 is not the board's lock", 408, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileLock lock;
    {
      testutil::LockHolder other(dir_.Join("MSGINFO.BBS"), c.byte);
      ASSERT_TRUE(other.ready());
      bool taken = !c.taken;
      EXPECT_EQ(lock.TryLock("msginfo.bbs", 406, 2, &taken), 0);
      EXPECT_EQ(taken, c.taken);
      EXPECT_EQ(lock.held(), c.taken);
      lock.Release();
    }
    bool taken = false;
    EXPECT_EQ(lock.TryLock("msginfo.bbs", 406, 2, &taken), 0);
    EXPECT_TRUE(taken) << "after the other let go";
  }
}

// The lock belongs to its object: another lock of the same process waits for it too, and
// closing another descriptor of the file does not drop it.
TEST_F(FileLockTest, HeldUntilReleasedWhateverElseOpensTheFile) {
  FileLock first;
  bool taken = false;
  ASSERT_EQ(first.TryLock("MSGINFO.BBS", 406, 2, &taken), 0);
  ASSERT_TRUE(taken);
  ::close(::open(dir_.Join("MSGINFO.BBS").c_str(), O_RDWR));
  ASSERT_EQ(SyncFile("msginfo.bbs"), 0);
  FileLock second;
  EXPECT_EQ(second.TryLock("msginfo.bbs", 406, 2, &taken), 0);
  EXPECT_FALSE(taken);
  first.Release();
  EXPECT_EQ(second.TryLock("msginfo.bbs", 406, 2, &taken), 0);
  EXPECT_TRUE(taken);
}

// A file written anew and renamed over the locked one, or removed: the lock is no longer on
// the file the name leads to.
TEST_F(FileLockTest, IsOnTellsWhetherTheNameStillLeadsToTheLockedFile) {
  FileLock lock;
  EXPECT_FALSE(lock.IsOn("msginfo.bbs")) << "nothing held";
  bool taken = false;
  ASSERT_EQ(lock.TryLock("msginfo.bbs", 406, 2, &taken), 0);
  ASSERT_TRUE(taken);
  EXPECT_TRUE(lock.IsOn("MSGINFO.BBS"));
  testutil::WriteFileBytes(dir_.Join("MSGINFO.NEW"), std::string(406, '\1'));
  std::filesystem::rename(dir_.Join("MSGINFO.NEW"), dir_.Join("MSGINFO.BBS"));
  EXPECT_FALSE(lock.IsOn("msginfo.bbs"));
  ASSERT_EQ(lock.TryLock("msginfo.bbs", 406, 2, &taken), 0);
  EXPECT_TRUE(lock.IsOn("msginfo.bbs"));
  std::filesystem::remove(dir_.Join("MSGINFO.BBS"));
  EXPECT_FALSE(lock.IsOn("msginfo.bbs"));
}

// A file held open between uses: the lock goes on its own descriptor and Release leaves it
// open; whether its name still leads to it is told from where it opened, with its size.
TEST_F(FileLockTest, AHeldFileIsLockedOnItsDescriptorAndToldFromWhereItOpened) {
  File held;
  int64_t size = -1;
  ASSERT_EQ(held.Open("msginfo.bbs", OpenMode::kReadWrite), 0);
  EXPECT_FALSE(held.IsStillNamed(&size)) << "not opened to be held";
  ASSERT_EQ(held.OpenToHold("msginfo.bbs", OpenMode::kReadWrite), 0);
  EXPECT_TRUE(held.IsStillNamed(&size));
  EXPECT_EQ(size, 406);

  FileLock lock, other;
  bool taken = false;
  ASSERT_EQ(lock.TryLock(held, 406, 2, &taken), 0);
  ASSERT_TRUE(taken);
  EXPECT_EQ(other.TryLock("msginfo.bbs", 407, 1, &taken), 0);
  EXPECT_FALSE(taken) << "the range is held";
  lock.Release();
  EXPECT_TRUE(held.is_open());
  EXPECT_EQ(other.TryLock("msginfo.bbs", 406, 2, &taken), 0);
  EXPECT_TRUE(taken) << "both locks given back";
  EXPECT_EQ(lock.TryLock(held, 406, 2, &taken), 0);
  EXPECT_FALSE(taken);
  other.Release();

  testutil::WriteFileBytes(dir_.Join("MSGINFO.NEW"), std::string(10, '\1'));
  std::filesystem::rename(dir_.Join("MSGINFO.NEW"), dir_.Join("MSGINFO.BBS"));
  EXPECT_FALSE(held.IsStillNamed(&size)) << "renamed over";
  ASSERT_EQ(held.OpenToHold("MSGINFO.BBS", OpenMode::kReadWrite), 0);
  EXPECT_TRUE(held.IsStillNamed(&size));
  EXPECT_EQ(size, 10);
  std::filesystem::remove(dir_.Join("MSGINFO.BBS"));
  EXPECT_FALSE(held.IsStillNamed(&size)) << "removed";
  EXPECT_EQ(held.Sync(), 0);
  ASSERT_EQ(held.Close(), 0);
  EXPECT_FALSE(held.IsStillNamed(&size));

  // A file only watched needs no right to read it.
  testutil::WriteFileBytes(dir_.Join("AREA.JLR"), "lastread");
  std::filesystem::permissions(dir_.Join("AREA.JLR"), std::filesystem::perms::none);
  File watched;
  ASSERT_EQ(watched.OpenToWatch("area.jlr"), 0);
  EXPECT_TRUE(watched.IsStillNamed(&size));
  EXPECT_EQ(size, 8);
  std::filesystem::remove(dir_.Join("AREA.JLR"));
  EXPECT_FALSE(watched.IsStillNamed(&size));
}

TEST_F(FileLockTest, FailuresCarryDosNumbersAndTouchMakesTheFile) {
  std::filesystem::create_directory(dir_.Join("adir"));
  FileLock lock;
  bool taken = true;
  EXPECT_EQ(lock.TryLock("missing.bbs", 406, 2, &taken), 2);
  EXPECT_FALSE(taken);
  EXPECT_EQ(lock.TryLock("nodir\\msginfo.bbs", 406, 2, &taken), 3);
  EXPECT_EQ(lock.TryLock("adir", 406, 2, &taken), 5);
  EXPECT_EQ(SyncFile("missing.bbs"), 2);

  EXPECT_EQ(TouchFile("mbunlock.now"), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_.Join("mbunlock.now")));
  EXPECT_EQ(std::filesystem::file_size(dir_.Join("mbunlock.now")), 0u);
}

}  // namespace
}  // namespace dos
