/*
 * Runs whole greeting sessions against a small Hudson base in a temporary directory. The fixture
 * writes a greeting file and a base of one message, and the tests count header records to see
 * whether a greeting was posted. They cover a normal run, settings that switch greetings off at
 * the start, greetings off from the beginning, and a posting refused in the middle of a run.
 */
#include "lister/greetings/greeting_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/testing/test_console.h"
#include "testutil/failure_capture.h"
#include "testutil/temp_dir.h"

namespace lister {
namespace {

// Stores the low byte first. The string must already reach past offset + 1, since indexing does
// not make it grow.
void PutU16(std::string& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xff);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

// Joins all 25 rows, so a test can look for a phrase without knowing its row.
std::string ScreenText() {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += console::ScreenRowTrimmed(row) + "\n";
  return text;
}

class GreetingSessionTest : public ::testing::Test {
 protected:
  GreetingSessionTest() : chdir_(dir_.path()) {
    console::StartTestConsole();
    std::filesystem::create_directory(dir_.Join("base"));
    testutil::WriteFileBytes(dir_.Join("greet.txt"), "Many happy returns!\r\n");
    MakeBase(1);
  }

  // A base of one message in board 7 numbered `number`.
  void MakeBase(uint16_t number) {
    std::string header(187, '\0');
    PutU16(header, 0, number);
    PutU16(header, 10, 1);
    header[26] = 7;
    std::string index(3, '\0');
    PutU16(index, 0, number);
    index[2] = 7;
    // With a single message the lowest and the highest number are the same. The word at 4 counts
    // the whole base, and the one at 18 (4 + 2 * 7) counts board 7.
    std::string info(406, '\0');
    PutU16(info, 0, number);
    PutU16(info, 2, number);
    PutU16(info, 4, 1);
    PutU16(info, 4 + 2 * 7, 1);
    testutil::WriteFileBytes(dir_.Join("base/msgtxt.bbs"), std::string(256, 't'));
    testutil::WriteFileBytes(dir_.Join("base/msghdr.bbs"), header);
    testutil::WriteFileBytes(dir_.Join("base/msgidx.bbs"), index);
    testutil::WriteFileBytes(dir_.Join("base/msgtoidx.bbs"), std::string(36, '\0'));
    testutil::WriteFileBytes(dir_.Join("base/msginfo.bbs"), info);
  }

  // The fields left out keep their defaults: ra_path stays empty, so Start takes board 7 as a
  // Hudson board and does no area lookup.
  GreetingSettings On() const { return {true, "greet.txt", "BASE\\", 7, "Sam Sysop"}; }

  // A header record has 187 bytes, so the file size gives the number of messages; a base fresh
  // from MakeBase gives 1.
  size_t Headers() const { return std::filesystem::file_size(dir_.Join("base/msghdr.bbs")) / 187; }

  bool WorkFileExists() const { return std::filesystem::exists(dir_.Join("greetemp.bbs")); }

  testutil::TempDir dir_;
  testutil::ScopedChdir chdir_;
  testutil::FailureCapture failure_capture_;
};

TEST_F(GreetingSessionTest, PostsWhileOnAndErasesItsWorkFileAtTheEnd) {
  GreetingSession session(On());
  session.Start();
  EXPECT_TRUE(session.on());
  EXPECT_TRUE(WorkFileExists());
  session.Greet("Ann");
  session.Greet("Bob");
  // The message from MakeBase and the two greetings.
  EXPECT_EQ(Headers(), 3u);
  EXPECT_TRUE(session.problems().empty());
  session.Finish();
  EXPECT_FALSE(WorkFileExists());
}

TEST_F(GreetingSessionTest, WhatSwitchesGreetingsOffIsOneProblemAndNothingIsPosted) {
  struct Case {
    const char* name;
    GreetingSettings settings;
    bool work_file_made;
    const char* dos_path;  // of the problem
  };
  // Boards 0 and 201 lie just outside the 200 boards of a Hudson base.
  GreetingSettings board_0 = On();
  board_0.greeting_board = 0;
  GreetingSettings board_201 = On();
  board_201.greeting_board = 201;
  GreetingSettings no_file = On();
  no_file.greeting_file = "nothere.txt";
  const Case cases[] = {
      {"board 0", board_0, false, ""},
      {"board 201", board_201, false, ""},
      {"greeting file missing", no_file, false, "nothere.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::StartTestConsole();
    GreetingSession session(c.settings);
    session.Start();
    EXPECT_FALSE(session.on());
    ASSERT_EQ(session.problems().size(), 1u);
    EXPECT_EQ(session.problems()[0].dos_path, c.dos_path);
    EXPECT_EQ(WorkFileExists(), c.work_file_made);
    // Greetings are off by now, so the count must stay at 1; the next case relies on the same
    // untouched base.
    session.Greet("Ann");
    EXPECT_EQ(Headers(), 1u);
    EXPECT_EQ(ScreenText().find(">> Writing"), std::string::npos);
    session.Finish();
    EXPECT_FALSE(WorkFileExists());
  }
}

TEST_F(GreetingSessionTest, GreetingsOffInTheConfigurationDoNothing) {
  GreetingSettings off = On();
  off.greetings_on = false;
  off.greeting_board = 0;  // not even checked
  GreetingSession session(off);
  session.Start();
  session.Greet("Ann");
  session.Finish();
  EXPECT_FALSE(session.on());
  EXPECT_TRUE(session.problems().empty());
  EXPECT_EQ(Headers(), 1u);
  EXPECT_EQ(console::ScreenRowTrimmed(1), "");
}

TEST_F(GreetingSessionTest, ARefusedPostingSwitchesGreetingsOffForTheRestOfTheRun) {
  // 65535 is the highest number a 16-bit field holds, so there is none left for a new message and
  // the posting is refused.
  MakeBase(65535);
  GreetingSession session(On());
  session.Start();
  session.Greet("Ann");
  EXPECT_FALSE(session.on());
  ASSERT_EQ(session.problems().size(), 1u);
  EXPECT_EQ(session.problems()[0].dos_path, "BASE\\");
  session.Greet("Bob");
  // The screen must not mention Bob at all: Greet returns before it gets to the posting.
  EXPECT_EQ(ScreenText().find("[ Bob ]"), std::string::npos);
  EXPECT_EQ(Headers(), 1u);
  session.Finish();

  // The next run in the same process starts afresh.
  MakeBase(1);
  // The first session is still in scope here, with its greetings off; the switch belongs to the
  // object, so this one posts.
  GreetingSession next(On());
  next.Start();
  next.Greet("Carol");
  EXPECT_TRUE(next.on());
  EXPECT_EQ(Headers(), 2u);
  next.Finish();
  EXPECT_FALSE(WorkFileExists());
}

}  // namespace
}  // namespace lister
