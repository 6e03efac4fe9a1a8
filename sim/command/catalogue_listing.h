// The catalogue as `brimmaloch-sim catalogue` lists it, one entry a line: list, position (what a
// random draw selects), line, voice and variations, e.g.
//   greetLines 0 GREET_ARTHUR_SITDOWN SADIE_ADLER 1,2,3,4,5
#pragma once

#include <string>
#include <vector>

namespace sim {

// Every entry of every list as built now, in build order.
std::vector<std::string> CatalogueListing();

}  // namespace sim
