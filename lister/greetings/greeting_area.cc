/*
 * Looks up a message area by number in the board's configuration and area files, and turns a
 * failure into console lines and a Problem for the caller. The search itself shows nothing: it
 * returns either the area or a fault phrase with the file at fault, and ChooseGreetingArea builds
 * both reports from that pair.
 */
#include "lister/greetings/greeting_area.h"

#include <utility>

#include "console/console.h"
#include "console/screens.h"
#include "dos/binary_fields.h"
#include "dos/file.h"
#include "formats/message_area.h"
#include "lister/settings/settings_reader.h"

namespace lister {
namespace {

constexpr int kNoticeColor = 11;

// The whole file, or std::nullopt when it cannot be opened or read.
std::optional<std::string> ReadWhole(const std::string& dos_name) {
  dos::File file;
  if (file.Open(dos_name, dos::OpenMode::kRead) != 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(file.opened_size()), '\0');
  size_t done = 0;
  // A read shorter than the size at opening counts as a failure, so no half-filled buffer is
  // returned.
  if (file.Read(bytes.data(), bytes.size(), &done) != 0 || done != bytes.size()) {
    return std::nullopt;
  }
  static_cast<void>(file.Close());
  return bytes;
}

std::string Hex4(unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Highest digit first, with leading zeros: 0x1A2 gives "01A2H".
  for (int shift = 12; shift >= 0; shift -= 4) text.push_back(kDigits[(value >> shift) & 0xF]);
  return text + "H";
}

}  // namespace

AreaSearch FindGreetingArea(std::string ra_path, int64_t number) {
  NormalizeText(ra_path);
  const std::string config_name = ra_path + formats::kBoardConfigFileName;
  const std::string areas_name = ra_path + formats::kMessageAreasFileName;
  const std::optional<std::string> config = ReadWhole(config_name);
  // The version is read from the first bytes below, so a shorter file must stop here.
  if (!config || config->size() < static_cast<size_t>(formats::kConfigVersionBytes)) {
    return {std::nullopt, "cannot be read", config_name};
  }
  const uint16_t version = dos::ReadU16(reinterpret_cast<const uint8_t*>(config->data()));
  const std::optional<std::string> areas = ReadWhole(areas_name);
  // For an older version a missing areas file is no fault yet: the lookup gets an empty string and
  // the version, so that the older layout can be reported instead.
  if (version >= formats::kFirstConfigVersion && !areas) {
    return {std::nullopt, "cannot be read", areas_name};
  }
  const formats::AreaFound found =
      formats::FindMessageArea(areas.value_or(std::string()), version, number);
  switch (found.result) {
    case formats::AreaLookup::kFound:
      return {GreetingArea{number, found.area.name, found.area.jam, found.area.jam_base}, {}, {}};
    case formats::AreaLookup::kOlderLayout:
      return {std::nullopt, "is of an older layout (VersionID " + Hex4(version) + ")", config_name};
    case formats::AreaLookup::kNotWhole:
      return {std::nullopt, "is not whole (no multiple of 224 bytes)", areas_name};
    case formats::AreaLookup::kNotThere:
      break;
  }
  return {std::nullopt, "holds no message area " + std::to_string(number), areas_name};
}

AreaChoice ChooseGreetingArea(const std::string& ra_path, int64_t number) {
  AreaSearch search = FindGreetingArea(ra_path, number);
  if (search.area) return {std::move(search.area), std::nullopt};
  console::SetForeground(console::kErrorColor);
  console::WriteLine("!! Message Areas: " + search.dos_file + " " + search.fault + "!");
  console::WriteLine("!! Birthday Messages will NOT be sent!");
  console::LineEnd();
  console::SetForeground(kNoticeColor);
  // The Problem's text takes the bare file name, "C:\BBS\AREAS.DAT" giving "AREAS.DAT". Without a
  // backslash, npos + 1 wraps to 0 and the whole name is kept.
  const std::string file = search.dos_file.substr(search.dos_file.find_last_of('\\') + 1);
  return {std::nullopt,
          Problem{"no greetings were posted: " + file + " " + search.fault, search.dos_file}};
}

}  // namespace lister
