/*
 * Flattens the catalogue's lists into text lines, reading them afresh at each call; list order and
 * position within the list are kept.
 */
#include "sim/command/catalogue_listing.h"

#include <cstddef>
#include <cstdint>

#include "catalogue/catalogue.h"

namespace sim {

std::vector<std::string> CatalogueListing() {
    std::vector<std::string> listing;
    for (const NamedCategoryList& list : categoryLists) {
        for (size_t position = 0; position < list.lines->size(); ++position) {
            const VoiceLineEntry& entry = (*list.lines)[position];
            std::string variations;
            for (int32_t variation : entry.Variations) {
                // The comma goes in front of every number but the first, so 1, 2 and 3 become
                // "1,2,3".
                variations += (variations.empty() ? "" : ",") + std::to_string(variation);
            }
            listing.push_back(std::string(list.name) + " " + std::to_string(position) + " " +
                              entry.VoiceLine + " " + entry.VoiceName + " " + variations);
        }
    }
    return listing;
}

}  // namespace sim
