// talviren run as a program with its output to a pipe: the job road, the setup road, the
// information answers and the failure rule's exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dos/binary_fields.h"
#include "testutil/run_program.h"
#include "testutil/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testutil::RunProgram;
using testutil::WriteFileBytes;

constexpr int kUserRecordBytes = 1016;
constexpr int kBirthDateOffset = 896;
constexpr char kVersionLine[] = "TALVIREN :  RA 2.0x Birthday Lister version 2.01";

std::string Talviren() { return testutil::BuildDir() + "/lister/run/talviren"; }

std::string UserRecord(const std::string& name, const std::string& birth_date) {
  std::string record(kUserRecordBytes, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(record.data());
  dos::WriteCountedString(bytes, 35, name);
  dos::WriteCountedString(bytes + kBirthDateOffset, 8, birth_date);
  return record;
}

bool Shows(const std::string& output, const std::string& text) {
  return output.find(text) != std::string::npos;
}

TEST(TalvirenRun, AMissingUserDirectoryIsReportedAndTheRunEndsNormally) {
  testutil::TempDir dir;
  WriteFileBytes(dir.Join("talviren.cfg"), "BBSNAME=Test Board\r\nUSER_PATH=C:\\NOWHERE\r\n");
  auto run = RunProgram({Talviren()}, dir.path(), {{"TALVIREN_DRIVE_C", dir.path()}});
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_TRUE(
      Shows(run.output, "TALVIREN.EXE; THE Birthday Lister for RemoteAccess 2.0x  Version 2.01"))
      << run.output;
  EXPECT_TRUE(Shows(run.output, "By Kalvo INC.")) << run.output;
  EXPECT_TRUE(Shows(run.output, "USERS.BBS userfile not found in: C:\\NOWHERE\\")) << run.output;
  EXPECT_TRUE(Shows(run.output, kVersionLine)) << run.output;
  EXPECT_LT(run.output.find("not found in"), run.output.find(kVersionLine));
}

TEST(TalvirenRun, PlainHostPathsWorkAfterTheDirectoryIsUpperCased) {
  testutil::TempDir dir;
  fs::create_directory(dir.Join("board"));
  WriteFileBytes(dir.Join("board/users.bbs"), UserRecord("Jo Sysop", "03-15-70"));
  WriteFileBytes(dir.Join("my.cfg"), std::string("BBSNAME=Test Board\r\nUSER_PATH=") +
                                         dir.Join("board") +
                                         "\r\nTOTAL_LIST=" + dir.Join("board/all") + "\r\n");
  auto run = RunProgram({Talviren(), "my.cfg"}, dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_FALSE(Shows(run.output, "not found in")) << run.output;
  EXPECT_TRUE(fs::exists(dir.Join("board/all.ASC"))) << run.output;
  EXPECT_TRUE(Shows(testutil::ReadFileBytes(dir.Join("board/all.ASC")), "Jo Sysop"));
}

TEST(TalvirenRun, AConfigurationPathThatIsADirectoryLeadsToTheSetupDialogue) {
  testutil::TempDir dir;
  fs::create_directory(dir.Join("cfgdir"));
  auto run = RunProgram({Talviren(), "cfgdir"}, dir.path());  // stdin empty: declined
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_TRUE(Shows(run.output, "cfgdir configuration file not found!")) << run.output;
  EXPECT_FALSE(Shows(run.output, kVersionLine)) << run.output;
  EXPECT_TRUE(fs::is_directory(dir.Join("cfgdir")));
  EXPECT_TRUE(fs::is_empty(dir.Join("cfgdir")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(TalvirenRun, HelpAndVersionAnswerWithoutARun) {
  testutil::TempDir dir;
  for (const char* request : {"-h", "--help", "/?"}) {
    auto run = RunProgram({Talviren(), request}, dir.path());
    EXPECT_EQ(run.exit_status, 0) << request;
    EXPECT_TRUE(Shows(run.output, "talviren [CONFIG-FILE]")) << request << run.output;
    EXPECT_TRUE(Shows(run.output, "TALVIREN_DRIVE_X")) << request << run.output;
    EXPECT_FALSE(Shows(run.output, "By Kalvo INC.")) << request << run.output;
  }
  auto version = RunProgram({Talviren(), "--version"}, dir.path());
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.output, std::string(kVersionLine) + "\n");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(TalvirenRun, AListingInAMissingDirectoryEndsWithTheRuntimeError) {
  testutil::TempDir dir;
  fs::create_directory(dir.Join("RA"));
  WriteFileBytes(dir.Join("RA/USERS.BBS"), UserRecord("Jo Sysop", "03-15-70"));
  WriteFileBytes(dir.Join("talviren.cfg"),
                 "BBSNAME=Test Board\r\nUSER_PATH=C:\\RA\r\nTOTAL_LIST=C:\\NODIR\\ALL\r\n");
  auto run = RunProgram({Talviren()}, dir.path(), {{"TALVIREN_DRIVE_C", dir.path()}});
  EXPECT_EQ(run.exit_status, 3) << run.output;
  size_t error = run.output.find("Runtime error 3 at ");
  ASSERT_NE(error, std::string::npos) << run.output;
  EXPECT_TRUE(Shows(run.output.substr(error), "C:\\NODIR\\ALL")) << run.output;
  EXPECT_FALSE(Shows(run.output, kVersionLine)) << run.output;
}

}  // namespace
