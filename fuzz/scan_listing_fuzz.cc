// The user file scan and listing generation over arbitrary user files. The first byte picks
// the name mode and the group filter; the rest is USERS.BBS.
#include <sys/stat.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "lister/listings/listing_generation.h"
#include "lister/settings/settings.h"
#include "lister/users/user_scan.h"

namespace {

constexpr const char* kListingFiles[] = {"out/ALL.ANS",   "out/ALL.ASC",   "out/MONTH.ANS",
                                         "out/MONTH.ASC", "out/TODAY.ANS", "out/TODAY.ASC"};

bool IsColourFile(const std::string& name) { return name.compare(name.size() - 4, 4, ".ANS") == 0; }

// The only control bytes a listing holds are the ones its layout writes: CR LF line ends, the
// form feed of the header and, in the colour file, ESC "[" of the colour sequences. NUL comes
// from the user file's counted strings and is harmless. Anything else (ESC in the plain file,
// ESC not starting a colour sequence, a lone CR, BEL, DEL...) came from a user record.
void RequireNoControlBytesFromUsers(const std::string& name) {
  const std::string bytes = fuzz::ReadFile(name);
  const bool colour = IsColourFile(name);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (c >= 32 && c != 127) continue;
    if (c == 0 || c == '\n' || c == '\f') continue;
    if (c == '\r') {
      fuzz::Require(i + 1 < bytes.size() && bytes[i + 1] == '\n', "a CR in a listing ends a line");
      continue;
    }
    fuzz::Require(colour && c == 0x1b, "no control byte from a user record in a listing");
    fuzz::Require(i + 1 < bytes.size() && bytes[i + 1] == '[',
                  "an ESC in a colour listing starts a colour sequence");
  }
}

}  // namespace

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
  for (const char* name : kListingFiles) std::remove(name);
  std::string before = fuzz::ReadFile("users/users.bbs");
  try {
    if (lister::ScanUserFile(settings, [](std::string_view) {}).user_file_read) {
      // The entries held on the file and the month read once a day give the same listings as
      // the entries in memory.
      lister::GenerateListings(settings, {lister::SortMemory{0}, 0});
      std::string on_file[std::size(kListingFiles)];
      for (size_t i = 0; i < std::size(kListingFiles); ++i) {
        on_file[i] = fuzz::ReadFile(kListingFiles[i]);
        std::remove(kListingFiles[i]);
      }
      static_cast<void>(lister::ScanUserFile(settings, [](std::string_view) {}));
      lister::GenerateListings(settings);
      for (size_t i = 0; i < std::size(kListingFiles); ++i) {
        fuzz::Require(fuzz::ReadFile(kListingFiles[i]) == on_file[i],
                      "every way of holding the entries gives the same listings");
      }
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
  for (const char* name : kListingFiles) {
    if (fuzz::FileExists(name)) RequireNoControlBytesFromUsers(name);
  }
  return 0;
}
