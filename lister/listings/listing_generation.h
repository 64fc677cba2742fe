// Listing generation: the complete, monthly and daily listing pairs from the work files.
#ifndef LISTER_LISTINGS_LISTING_GENERATION_H_
#define LISTER_LISTINGS_LISTING_GENERATION_H_

#include "lister/settings/settings.h"

namespace lister {

// Writes the complete listing always, the monthly and daily listings when configured, from
// the work files the scan left, and deletes the work files it has used. Takes from `settings`
// the board's name, the listing bases, the colours, the name mode (the sort key) and the
// group filter (named when the month is empty).
void GenerateListings(const Settings& settings);

}  // namespace lister

#endif  // LISTER_LISTINGS_LISTING_GENERATION_H_
