/*
 * Converts in one pass over the bytes: line ends, page breaks and the end mark are handled here,
 * and the remaining bytes go through the console's CP437 table.
 */
#include "tools/cp437_text.h"

#include <cstdint>

#include "console/cp437.h"

namespace tools {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kTab = '\t';
constexpr char kEsc = 27;
constexpr char kEndOfText = 26;
constexpr char kFormFeed = 12;

}  // namespace

std::string Cp437TextToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    char ch = bytes[i];
    if (ch == kEndOfText) break;
    if (ch == kCr) {
      // Steps over the LF of a pair, so "a\r\nb" gives one line end, not two.
      if (i + 1 < bytes.size() && bytes[i + 1] == kLf) ++i;
      out += kLf;
    } else if (ch == kFormFeed) {
      // A page break is an empty line of its own.
      if (!out.empty() && out.back() != kLf) out += kLf;
      out += kLf;
    } else if (ch == kLf || ch == kTab || ch == kEsc) {
      out += ch;
    } else {
      // The cast keeps bytes from 128 up from turning negative where char is signed.
      console::AppendCp437AsUtf8(out, static_cast<uint8_t>(ch));
    }
  }
  return out;
}

}  // namespace tools
