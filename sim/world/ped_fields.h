// Every property of a ped that the simulated world keeps and a scenario may set. Its rows, with
// the world's own fields' rows, are in sim/world/world_fields.h.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

// A yes or no as the game answers it: 0 no, 1 yes. The game may answer another number, which the
// plugin tells apart where it compares with 1, so the world keeps the number.
using YesNo = int32_t;

// Everything the natives ask about one ped. The six unnamed tests are the whole numbers the
// game's ped tests answer (see README.md for what each decides).
struct Ped {
    int32_t handle = 0;
    std::string name;     // the name a scenario and the transcript use instead of the handle
    std::string model;    // the game's model name, e.g. CS_dutch
    YesNo human = 1;      // a person, not an animal
    YesNo fleeing = 0;    // running away
    YesNo onMount = 0;    // on a horse
    YesNo inVehicle = 0;  // in a wagon or another vehicle
    YesNo inCombat = 0;   // in a fight
    int32_t test57779B55 = 0;
    int32_t testA454D234 = 0;
    int32_t test331550B2 = 0;
    int32_t test77525BBF = 0;
    int32_t test6D9F5FAA = 0;
    int32_t testE33F98BD = 0;
};

}  // namespace sim
