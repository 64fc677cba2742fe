// Writing into a listing file: colour sequences, bytes as they are, lines ended by CR LF. A
// failed write ends the run under the failure rule.
#ifndef LISTER_LISTINGS_LISTING_FILE_H_
#define LISTER_LISTINGS_LISTING_FILE_H_

#include <string>
#include <string_view>

#include "dos/text_file.h"

namespace lister {

// Writes ESC "[" parameters "m".
void WriteAnsi(dos::TextWriter& file, const std::string& parameters);

// Writes bytes as they are, with no line end.
void WriteListingText(dos::TextWriter& file, std::string_view text);
// Writes the text, then CR LF.
void WriteListingLine(dos::TextWriter& file, std::string_view text = {});

// The parameter text of one of the fixed colour numbers that the listings use ("30", "7",
// "14"); those always translate.
std::string FixedColorParameters(std::string_view color_number);

}  // namespace lister

#endif  // LISTER_LISTINGS_LISTING_FILE_H_
