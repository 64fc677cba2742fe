// The user file scan and listing generation over arbitrary user files. The first byte picks
// the name mode and the group filter; the rest is USERS.BBS.
#include <sys/stat.h>

#include <string_view>

#include "fuzz/fuzz_support.h"
#include "lister/listings/listing_generation.h"
#include "lister/settings/settings.h"
#include "lister/users/user_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterWorkDirectory();
  fuzz::StartInput();
  if (size < 1) return 0;
  mkdir("users", 0755);
  mkdir("out", 0755);
  fuzz::WriteFile("users/users.bbs", data + 1, size - 1);
  lister::Settings settings;
  settings.name_mode = static_cast<lister::NameMode>(data[0] & 3);
  settings.group_filter_on = (data[0] & 4) != 0;
  settings.group_number = static_cast<int16_t>(data[0] >> 3);
  settings.monthly_list_configured = (data[0] & 8) != 0;
  settings.daily_list_configured = true;
  settings.bbs_name = "Fuzz Board";
  settings.user_dir = "USERS\\";
  settings.monthly_base = "OUT\\MONTH";
  settings.complete_base = "OUT\\ALL";
  settings.daily_base = "OUT\\TODAY";
  settings.colors = {"1;33;40", "0;36;40", "", "1;37;44"};
  std::string before = fuzz::ReadFile("users/users.bbs");
  try {
    if (lister::ScanUserFile(settings, [](std::string_view) {}).user_file_read) {
      lister::GenerateListings(settings);
      fuzz::Require(!fuzz::FileExists("kalvoall.bd"), "the complete work file is removed");
      std::string asc = fuzz::ReadFile("out/ALL.ASC");
      fuzz::Require(asc.size() >= 2 && asc.compare(asc.size() - 2, 2, "\r\n") == 0,
                    "the plain listing ends with CR LF");
      std::string ans = fuzz::ReadFile("out/ALL.ANS");
      fuzz::Require(ans.size() >= 10 && ans.compare(ans.size() - 10, 10, "\x1b[0;37;40m") == 0,
                    "the colour listing ends with its closing sequence");
    }
  } catch (const fuzz::RunStopped&) {
  }
  fuzz::Require(fuzz::ReadFile("users/users.bbs") == before, "the user file is never written");
  return 0;
}
