// Listing generation: the complete, monthly and daily listing pairs from the work files.
#ifndef LISTER_LISTINGS_LISTING_GENERATION_H_
#define LISTER_LISTINGS_LISTING_GENERATION_H_

#include <cstdint>

#include "lister/settings/settings.h"
#include "lister/users/complete_sort.h"

namespace lister {

// The memory the listings may take for the entries they hold, in bytes.
struct ListingMemory {
  // For the complete work file's sort.
  SortMemory sort;
  // A monthly work file of at most this size is read once and listed day by day from memory;
  // a larger one is read once for each day.
  int64_t monthly_cap_bytes = int64_t{32} * 1024 * 1024;
};

// Writes the complete listing always, the monthly and daily listings when configured, from
// the work files the scan left, and deletes the work files it has used. Takes from `settings`
// the board's name, the listing bases, the colours, the name mode (the sort key) and the
// group filter (named when the month is empty).
void GenerateListings(const Settings& settings, const ListingMemory& memory = {});

}  // namespace lister

#endif  // LISTER_LISTINGS_LISTING_GENERATION_H_
