/*
 * Turns the greeting area setting into report rows, in the order they are to be shown. The area is
 * looked up first, and a failed search ends the report. A Hudson area sets a flag that leaves its
 * base to the caller, while a JAM area has its files read and checked here. The settings lines are
 * corrected separately, which has to happen before they are reported.
 */
#include "lister/run/area_check.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "console/text_number.h"
#include "dos/file.h"
#include "formats/hudson.h"
#include "formats/jam.h"
#include "formats/jam_check.h"
#include "lister/greetings/greeting_area.h"

namespace lister {
namespace {

using Kind = AreaCheckRow::Kind;

// An empty file gives an empty string, not nullopt, so it counts as present. A failed open and a
// failed read look alike to the caller.
std::optional<std::string> ReadWhole(const std::string& dos_name) {
  dos::File file;
  if (file.Open(dos_name, dos::OpenMode::kRead) != 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(file.opened_size()), '\0');
  size_t done = 0;
  if (file.Read(bytes.data(), bytes.size(), &done) != 0) return std::nullopt;
  bytes.resize(done);
  return bytes;
}

void CheckJamFiles(AreaCheck& check, const std::string& base,
                   const std::function<std::string(std::string_view)>& where) {
  const char* const extensions[] = {formats::kJamHeaderExtension, formats::kJamTextExtension,
                                    formats::kJamIndexExtension, formats::kJamLastReadExtension};
  std::vector<std::optional<std::string>> files;
  int missing = 0;
  for (const char* extension : extensions) {
    const std::string name = base + extension;
    files.push_back(ReadWhole(name));
    if (!files.back()) ++missing;
  }
  // With none of the four read, the base is taken as still to be made; with one to three missing,
  // each gap is a problem.
  if (missing == 4) {
    check.rows.push_back(
        {Kind::kOk, "JAM base " + where(base) + ": no files yet; the first greeting makes them"});
    return;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string name = base + extensions[i];
    if (files[i]) {
      check.rows.push_back({Kind::kOk, "JAM base file " + where(name) + ": " +
                                           std::to_string(files[i]->size()) + " bytes"});
    } else {
      check.rows.push_back(
          {Kind::kProblem, "JAM base file " + where(name) + ": not found, or cannot be read"});
    }
  }
  // The consistency check dereferences the first three entries, so a gap must end the work here.
  if (missing > 0) return;
  // The order of `extensions` matters: header, text and index are passed by position. The
  // last-read file must be there, but its content is not examined.
  if (std::optional<std::string> fault = formats::CheckJamBase({*files[0], *files[1], *files[2]})) {
    check.rows.push_back({Kind::kProblem, "JAM base " + base + ": not consistent: " + *fault});
  } else {
    check.rows.push_back({Kind::kOk, "JAM base " + base + ": consistent"});
  }
}

}  // namespace

AreaCheck CheckGreetingArea(const Settings& settings,
                            const std::function<std::string(std::string_view)>& where) {
  AreaCheck check;
  check.rows.push_back({Kind::kValue, "RA_PATH=" + settings.ra_path});
  const int64_t number = settings.greeting_area;
  const AreaSearch search = FindGreetingArea(settings.ra_path, number);
  const std::string area = "greeting area " + std::to_string(number);
  if (!search.area) {
    check.rows.push_back(
        {Kind::kProblem, area + ": " + where(search.dos_file) + " " + search.fault});
    return check;
  }
  if (!search.area->jam) {
    check.rows.push_back({Kind::kValue, area + " \"" + search.area->name + "\": Hudson board " +
                                            std::to_string(number)});
    // The number is capped before it is narrowed to int: 4294967297 could otherwise become 1 and
    // pass as a board, while 256 is still out of range.
    check.hudson_board = formats::BoardInRange(static_cast<int>(std::min<int64_t>(number, 256)));
    if (!check.hudson_board) {
      check.rows.push_back(
          {Kind::kProblem, area + " is a Hudson area, and not a board of 1 to 200"});
    }
    return check;
  }
  check.rows.push_back({Kind::kValue, area + " \"" + search.area->name + "\": JAM base " +
                                          where(search.area->jam_base)});
  CheckJamFiles(check, search.area->jam_base, where);
  return check;
}

void ReportGreetingAreaLines(std::vector<SettingsLineReport>& lines, const Settings& settings) {
  if (settings.ra_path.empty()) return;
  for (SettingsLineReport& line : lines) {
    if (!line.known || line.key != "GREETING_BOARD") continue;
    const console::NumberResult number = console::TextToNumber(line.value);
    if (!number.ok) continue;
    line.used = std::to_string(number.value);
    // The match is by wording, so this phrase must stay in step with the reader's message. Other
    // problems of the line are kept.
    std::erase_if(line.problems, [](const std::string& problem) {
      return problem.find("is no board number of 0 to 255") != std::string::npos;
    });
  }
}

}  // namespace lister
