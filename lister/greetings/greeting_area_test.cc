/*
 * Checks the lookup of a greeting area on CONFIG.RA and MESSAGES.RA files written into a temporary
 * directory. The fixture makes that directory current and adds an ra subdirectory, so the tests
 * can pass a short relative path. One test reads what FindGreetingArea returns; the other goes
 * through ChooseGreetingArea and compares the problem as well as the rows of the test console.
 */
#include "lister/greetings/greeting_area.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/testing/test_console.h"
#include "formats/message_area.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

class GreetingAreaTest : public ::testing::Test {
 protected:
  GreetingAreaTest() : chdir_(dir_.path()) {
    console::StartTestConsole();
    std::filesystem::create_directory(dir_.Join("ra"));
  }

  void WriteConfig(uint16_t version) {
    std::string bytes(100, '\0');
    // The VersionID goes in low byte first: 0x0120 is stored as 20 01.
    bytes[0] = static_cast<char>(version & 0xFF);
    bytes[1] = static_cast<char>(version >> 8);
    testutil::WriteFileBytes(dir_.Join("ra/CONFIG.RA"), bytes);
  }
  // Record k starts at k * kMessageAreaBytes. `tail` follows the last record, so a single extra
  // byte gives a size that is no multiple of the record size.
  void WriteAreas(const std::vector<formats::MessageArea>& areas, const std::string& tail = "") {
    std::string bytes(areas.size() * formats::kMessageAreaBytes, '\0');
    for (size_t k = 0; k < areas.size(); ++k) {
      formats::EncodeMessageArea(
          areas[k], reinterpret_cast<uint8_t*>(bytes.data()) + k * formats::kMessageAreaBytes);
    }
    testutil::WriteFileBytes(dir_.Join("ra/MESSAGES.RA"), bytes + tail);
  }

  testutil::TempDir dir_;
  testutil::ScopedChdir chdir_;
};

TEST_F(GreetingAreaTest, FindsTheAreaAndItsKind) {
  WriteConfig(0x0250);
  // Area 300 is the second record, so its number has to come from the record and not from its
  // position.
  WriteAreas({{1, "Hudson talk", false, ""}, {300, "Local", true, "C:\\RA\\LOCAL"}});
  const AreaSearch jam = FindGreetingArea("ra", 300);
  ASSERT_TRUE(jam.area);
  EXPECT_TRUE(jam.area->jam);
  EXPECT_EQ(jam.area->jam_base, "C:\\RA\\LOCAL");
  EXPECT_EQ(jam.area->name, "Local");
  const AreaSearch hudson = FindGreetingArea("RA\\", 1);
  ASSERT_TRUE(hudson.area);
  EXPECT_FALSE(hudson.area->jam);
}

TEST_F(GreetingAreaTest, EachFaultNamesItsFileOnTheConsole) {
  const struct {
    const char* name;
    int config;  // VersionID, or -1 for no CONFIG.RA
    bool areas;
    std::string tail;
    const char* line;
  } cases[] = {
      {"no CONFIG.RA", -1, true, "", "!! Message Areas: RA\\CONFIG.RA cannot be read!"},
      {"older layout", 0x0120, true, "",
       "!! Message Areas: RA\\CONFIG.RA is of an older layout (VersionID 0120H)!"},
      {"no MESSAGES.RA", 0x0200, false, "", "!! Message Areas: RA\\MESSAGES.RA cannot be read!"},
      {"not whole", 0x0200, true, "x",
       "!! Message Areas: RA\\MESSAGES.RA is not whole (no multiple of 224 bytes)!"},
      {"no such area", 0x0200, true, "",
       "!! Message Areas: RA\\MESSAGES.RA holds no message area 9!"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    console::StartTestConsole();
    // Removes what the case before left; a file that is not there is no error for remove.
    std::filesystem::remove(dir_.Join("ra/CONFIG.RA"));
    std::filesystem::remove(dir_.Join("ra/MESSAGES.RA"));
    if (one.config >= 0) WriteConfig(static_cast<uint16_t>(one.config));
    // The record carries number 9, yet the last case expects no area 9: under VersionID 0200H the
    // number stored in the record does not count.
    if (one.areas) WriteAreas({{9, "", true, "C:\\X"}}, one.tail);
    const AreaChoice choice = ChooseGreetingArea("ra", 9);
    EXPECT_FALSE(choice.area);
    ASSERT_TRUE(choice.problem);
    EXPECT_EQ(choice.problem->what.rfind("no greetings were posted: ", 0), 0U);
    EXPECT_EQ(console::ScreenRowTrimmed(1), one.line);
    EXPECT_EQ(console::ScreenRowTrimmed(2), "!! Birthday Messages will NOT be sent!");
  }
}

}  // namespace
}  // namespace lister
