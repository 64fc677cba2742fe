#ifndef LISTER_LISTINGS_LISTING_HEADER_H_
#define LISTER_LISTINGS_LISTING_HEADER_H_

#include <string>
#include <string_view>

#include "dos/text_file.h"
#include "lister/settings/color_scheme.h"

namespace lister {

enum ListKind { kMonthlyList = 1, kCompleteList = 2, kDailyList = 3 };

// Writes ESC "[" parameters "m" into a listing file. A failed write ends the run under the
// failure rule, as do the two writers below.
void WriteAnsi(dos::TextWriter& file, const std::string& parameters);

// Writes bytes into a listing file as they are, with no line end.
void WriteListingText(dos::TextWriter& file, std::string_view text);
// Writes the text, then CR LF.
void WriteListingLine(dos::TextWriter& file, std::string_view text = {});

// The parameter text of one of the fixed colour numbers that the listings use ("30", "7",
// "14"); those always translate.
std::string FixedColorParameters(std::string_view color_number);

// The four header lines of a listing pair: the plain file's first, then the colour file's.
// Only the title colour of `colors` is used; it is still in force in the colour file after
// the header.
void WriteListingHeader(dos::TextWriter& ans_file, dos::TextWriter& asc_file,
                        const std::string& bbs_name, ListKind kind, const ColorScheme& colors);

}  // namespace lister

#endif  // LISTER_LISTINGS_LISTING_HEADER_H_
