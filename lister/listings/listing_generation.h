#ifndef LISTER_LISTINGS_LISTING_GENERATION_H_
#define LISTER_LISTINGS_LISTING_GENERATION_H_

#include <string>

#include "lister/settings/color_scheme.h"

namespace lister {

// Writes the complete listing always, the monthly and daily listings when configured, from
// the work files, and deletes the work files it has used. Reads daily_base,
// monthly_list_configured, daily_list_configured, group_filter_on and group_number from
// TheSettings().
void GenerateListings(const std::string& bbs_name, const std::string& monthly_base,
                      const std::string& complete_base, const ColorScheme& colors);

}  // namespace lister

#endif  // LISTER_LISTINGS_LISTING_GENERATION_H_
