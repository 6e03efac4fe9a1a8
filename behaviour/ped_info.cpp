/*
 * Finds a ped's record by searching from the oldest, and appends one only when no handle matches.
 */
#include "behaviour/ped_info.h"

#include <cstddef>

std::vector<PedInfo> pedInfos;

int32_t FindOrAddPedInfo(int32_t ped) {
    for (std::size_t index = 0; index < pedInfos.size(); ++index) {
        if (pedInfos[index].ped == ped) {
            return static_cast<int32_t>(index);
        }
    }
    pedInfos.push_back(PedInfo{ped, false, 1, 1});
    return static_cast<int32_t>(pedInfos.size() - 1);
}
