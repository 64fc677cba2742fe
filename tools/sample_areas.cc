/*
 * Builds two RA files, a JAM base with one message and a variant of the board's configuration in
 * memory, then writes them below a host directory. WriteSampleMessageAreas creates RA/JAM before
 * any file goes there, writes in a fixed order and stops at the first failure, leaving the earlier
 * files in place. Only the message base depends on the time passed in.
 */
#include "tools/sample_areas.h"

#include <string_view>
#include <vector>

#include "formats/jam.h"
#include "formats/jam_check.h"
#include "formats/message_area.h"
#include "tools/host_files.h"
#include "tools/sample_board.h"

namespace tools {
namespace {

constexpr uint16_t kConfigVersion = 0x0250;
constexpr char kJamText[] =
    "This area holds the birthday greetings of the board.\r"
    "Reply here to thank the sysop, or to greet a friend yourself.\r";

std::string AreaBytes(const std::vector<formats::MessageArea>& areas) {
  // The buffer has its full size before encoding, because each record is written in place at k
  // times the record size.
  std::string bytes(areas.size() * formats::kMessageAreaBytes, '\0');
  for (size_t k = 0; k < areas.size(); ++k) {
    formats::EncodeMessageArea(
        areas[k], reinterpret_cast<uint8_t*>(bytes.data()) + k * formats::kMessageAreaBytes);
  }
  return bytes;
}

// One local message from the sysop to All, as the board writes one.
formats::JamBaseFiles JamBase(const dos::DateTime& now) {
  const uint32_t time = formats::JamTime(now.year, now.month, now.day, now.hour, now.minute);
  formats::JamFixedHeader fixed;
  fixed.date_created = time;
  fixed.mod_counter = 1;
  fixed.active_msgs = 1;
  formats::JamMessageHeader header;
  header.date_written = time;
  header.message_number = fixed.base_msg_num;
  header.attribute = formats::kJamAttributeLocal;
  header.text_length = static_cast<uint32_t>(std::string_view(kJamText).size());
  header.subfields = {{formats::kSubfieldReceiverName, 0, "All"},
                      {formats::kSubfieldSubject, 0, "About this area"},
                      {formats::kSubfieldSenderName, 0, kSysopName}};
  formats::JamBaseFiles base;
  base.headers = formats::EncodeJamFixedHeader(fixed) + formats::EncodeJamHeader(header);
  base.text = kJamText;
  base.index.assign(formats::kJamIndexBytes, '\0');
  // The index entry repeats two facts from above: the receiver is "All", and the only header
  // directly follows the fixed header. Change either and this entry must follow.
  formats::EncodeJamIndex({formats::JamCrc("All"), formats::kJamFixedHeaderBytes},
                          reinterpret_cast<uint8_t*>(base.index.data()));
  return base;
}

}  // namespace

std::string JamAreaConfigurationText() {
  std::string text = ConfigurationText();
  const std::string board_line = "GREETING_BOARD=1\r\n";
  // ConfigurationText must contain exactly this line with its CR LF; without a match find returns
  // npos and replace throws std::out_of_range.
  text.replace(text.find(board_line), board_line.size(),
               "GREETING_BOARD=" + std::to_string(kJamAreaNumber) + "\r\nRA_PATH=C:\\RA\r\n");
  return text;
}

bool WriteSampleMessageAreas(const std::string& dir, const dos::DateTime& now, std::string* error) {
  const std::string ra = dir + "/RA";
  const std::string jam = ra + "/JAM";
  if (!MakeHostDirectories(jam)) {
    *error = "cannot create the directory " + jam;
    return false;
  }
  auto write = [error](const std::string& path, const std::string& bytes) {
    if (WriteHostFile(path, bytes)) return true;
    *error = "cannot write " + path;
    return false;
  };
  // Low byte first: 0x0250 becomes the bytes 50 02 in hexadecimal.
  const std::string version{static_cast<char>(kConfigVersion & 0xFF),
                            static_cast<char>(kConfigVersion >> 8)};
  const std::string areas = AreaBytes({{1, "Main message area", false, ""},
                                       {kJamAreaNumber, "Birthday greetings", true, kJamAreaBase}});
  const formats::JamBaseFiles base = JamBase(now);
  // The BIRTHDAY names under RA/JAM must match kJamAreaBase, the DOS path stored in the area
  // record. The && chain stops at the first failed write, so error names that file.
  return write(ra + "/" + formats::kBoardConfigFileName, version) &&
         write(ra + "/" + formats::kMessageAreasFileName, areas) &&
         write(jam + "/BIRTHDAY.JHR", base.headers) && write(jam + "/BIRTHDAY.JDT", base.text) &&
         write(jam + "/BIRTHDAY.JDX", base.index) && write(jam + "/BIRTHDAY.JLR", "") &&
         write(dir + "/" + kJamConfigurationName, JamAreaConfigurationText());
}

}  // namespace tools
