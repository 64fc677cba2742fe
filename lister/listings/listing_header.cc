/*
 * Writes the opening block of a birthday listing to two files, one plain and one with ANSI
 * sequences. The title is built and centred once for both, while the created-by line and the
 * separator differ between them. The order of the writes matters, since each sequence acts on the
 * text after it.
 */
#include "lister/listings/listing_header.h"

#include <string>

#include "console/ansi.h"
#include "console/text_layout.h"
#include "lister/listings/listing_file.h"
#include "talviren_version.h"

namespace lister {
namespace {

constexpr int kListingWidth = 79;
constexpr char kFormFeed = '\x0c';
constexpr char kEraseDisplay[] = "\x1b[2J";
constexpr char kHorizontalLine = '\xc4';
constexpr size_t kPlainSeparatorLength = 71;
constexpr size_t kColorSeparatorLength = 72;
constexpr size_t kTitleCapacity = 255;

std::string PlainCreatedBy() {
  return std::string("Created by : TALVIREN.EXE Version ") + kTalvirenVersion + " by Kalvo INC.";
}
std::string ColorCreatedBy() {
  return std::string("Created by : TALVIREN Ver ") + kTalvirenVersion + " by Kalvo INC.";
}
constexpr char kHeaderColorNumber[] = "30";
constexpr char kTitleLeadIn[] = "37;40";

std::string Centered(std::string_view text) { return console::CenterInWidth(text, kListingWidth); }

// The title of a listing kind with the board's name, cut at 255 characters.
std::string ListingTitle(const std::string& bbs_name, ListKind kind) {
  std::string title;
  switch (kind) {
    case ListKind::kMonthly:
      title = "Birthdays this Month on " + bbs_name;
      break;
    case ListKind::kComplete:
      title = "Complete Birthday Listing on " + bbs_name;
      break;
    case ListKind::kDaily:
      title = bbs_name + " Wishes a Very Happy Birthday to the Following";
      break;
  }
  // The centring then fits the title to 79 columns. The daily title starts with the board's name,
  // so a name of 60 characters leaves room for just 19 of the phrase.
  if (title.size() > kTitleCapacity) title.resize(kTitleCapacity);
  return title;
}

}  // namespace

void WriteListingHeader(dos::TextWriter& ans_file, dos::TextWriter& asc_file,
                        const std::string& bbs_name, ListKind kind, const ColorScheme& colors) {
  const std::string title = Centered(ListingTitle(bbs_name, kind));

  WriteListingLine(asc_file, std::string(1, kFormFeed));
  WriteListingLine(asc_file, Centered(PlainCreatedBy()));
  WriteListingLine(asc_file, title);
  WriteListingLine(asc_file, Centered(std::string(kPlainSeparatorLength, kHorizontalLine)));

  WriteListingLine(ans_file, std::string(1, kFormFeed) + kEraseDisplay);
  WriteAnsi(ans_file, FixedColorParameters(kHeaderColorNumber));
  // The line end after the erase has moved the cursor down, so it goes back to the top left first.
  WriteListingText(ans_file, console::AnsiCursorTo("1", "1"));
  // The blanks around the line are written on the blue background too: the whole line shows
  // as a bar.
  WriteListingLine(ans_file, Centered(ColorCreatedBy()));
  // A title colour that names only some attributes keeps white on black for the rest; an empty one
  // is sent as ESC[m, which resets them.
  WriteAnsi(ans_file, kTitleLeadIn);
  WriteAnsi(ans_file, colors.title_color);
  WriteListingLine(ans_file, title);
  WriteListingLine(ans_file, Centered(std::string(kColorSeparatorLength, kHorizontalLine)));
}

}  // namespace lister
