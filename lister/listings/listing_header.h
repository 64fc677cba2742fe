// The four header lines that open each listing pair: form feed, the "Created by" line, the
// listing's title with the board's name and a separator.
#ifndef LISTER_LISTINGS_LISTING_HEADER_H_
#define LISTER_LISTINGS_LISTING_HEADER_H_

#include <string>

#include "dos/text_file.h"
#include "lister/settings/color_scheme.h"

namespace lister {

enum class ListKind { kMonthly, kComplete, kDaily };

// The four header lines of a listing pair: the plain file's first, then the colour file's.
// Only the title colour of `colors` is used; it is still in force in the colour file after
// the header.
void WriteListingHeader(dos::TextWriter& ans_file, dos::TextWriter& asc_file,
                        const std::string& bbs_name, ListKind kind, const ColorScheme& colors);

}  // namespace lister

#endif  // LISTER_LISTINGS_LISTING_HEADER_H_
