#ifndef LISTER_LISTINGS_LISTING_HEADER_H_
#define LISTER_LISTINGS_LISTING_HEADER_H_

#include <string>

#include "dos/text_file.h"
#include "lister/settings/color_scheme.h"

namespace lister {

enum ListKind { kMonthlyList = 1, kCompleteList = 2, kDailyList = 3 };

// Writes ESC "[" parameters "m" into a listing file.
void WriteAnsi(dos::TextWriter& file, const std::string& parameters);

// The four header lines of a listing pair: the plain file's first, then the colour file's.
void WriteListingHeader(dos::TextWriter& ans_file, dos::TextWriter& asc_file,
                        const std::string& bbs_name, ListKind kind, const ColorScheme& colors);

}  // namespace lister

#endif  // LISTER_LISTINGS_LISTING_HEADER_H_
