/*
 * Loads the files of a JAM base into memory, decodes the message headers from the raw header bytes
 * and turns a header into a line of text. ReadJamBase checks only that the files can be read;
 * ReadJamHeaders and CheckJam then work on the bytes independently, so a listing does not need a
 * passed check. No state is shared, and header texts and the checker's report go through
 * Cp437TextToUtf8 on the way out.
 */
#include "tools/jam_base.h"

#include <string_view>

#include "tools/cp437_text.h"
#include "tools/host_files.h"

namespace tools {
namespace {

std::string TwoDigits(uint32_t value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

// The stored time (the local wall clock as seconds since 1970) as a date and time.
std::string DateTimeText(uint32_t time) {
  const int64_t days = time / 86400;
  const uint32_t seconds = time % 86400;
  // The civil date of a day number, proleptic Gregorian.
  const int64_t z = days + 719468;
  const int64_t era = z / 146097;
  const int64_t day_of_era = z - era * 146097;
  // The last term matters only on the final day of a 400-year era. Time 951782400 is day 11016, so
  // z is 730484, era 4 and day_of_era 146096; the year comes out as 399, not 400, and the result
  // is 2000-02-29.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  // Years are counted from 1 March, which puts the leap day last. So mp 0 is March, and mp 10 and
  // 11 are January and February of the next civil year.
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return std::to_string(year) + "-" + TwoDigits(static_cast<uint32_t>(month)) + "-" +
         TwoDigits(static_cast<uint32_t>(day)) + " " + TwoDigits(seconds / 3600) + ":" +
         TwoDigits(seconds / 60 % 60);
}

}  // namespace

JamRead ReadJamBase(const std::string& base) {
  const size_t slash = base.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : base.substr(0, slash);
  const std::string name = slash == std::string::npos ? base : base.substr(slash + 1);
  JamRead read;
  const std::pair<const char*, std::string*> files[] = {
      {formats::kJamHeaderExtension, &read.files.headers},
      {formats::kJamTextExtension, &read.files.text},
      {formats::kJamIndexExtension, &read.files.index}};
  for (const auto& [extension, bytes] : files) {
    const std::string path = FindInHostDirectory(dir, name + extension);
    std::optional<std::string> got = ReadHostFile(path);
    if (!got) {
      // Files read before this one stay filled, so a caller tests unreadable before it uses the
      // bytes.
      read.unreadable = path;
      return read;
    }
    *bytes = std::move(*got);
  }
  return read;
}

std::vector<formats::JamMessageHeader> ReadJamHeaders(const std::string& header_bytes) {
  std::vector<formats::JamMessageHeader> headers;
  const std::string_view all(header_bytes);
  for (size_t at = formats::kJamFixedHeaderBytes; at < all.size();) {
    std::optional<formats::JamMessageHeader> header = formats::DecodeJamHeader(all.substr(at));
    // The length of a header that does not decode is unknown, so there is no place to resume from.
    if (!header) break;
    at += formats::kJamHeaderFixedBytes + header->subfield_len;
    headers.push_back(std::move(*header));
  }
  return headers;
}

std::string JamMessageLine(const formats::JamMessageHeader& header) {
  std::string line = "#";
  line += std::to_string(header.message_number);
  line += "  " + DateTimeText(header.date_written);
  line += "  From: " + Cp437TextToUtf8(header.Subfield(formats::kSubfieldSenderName));
  line += "  To: " + Cp437TextToUtf8(header.Subfield(formats::kSubfieldReceiverName));
  line += "  Subject: " + Cp437TextToUtf8(header.Subfield(formats::kSubfieldSubject));
  if (header.deleted()) line += "  (deleted)";
  return line;
}

std::optional<std::string> CheckJam(const formats::JamBaseFiles& files) {
  std::optional<std::string> reason = formats::CheckJamBase(files);
  if (reason) reason = Cp437TextToUtf8(*reason);
  return reason;
}

}  // namespace tools
