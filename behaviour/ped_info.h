// What the plugin remembers of each ped it has greeted or been insulted by: the stage of the
// greeting exchange and of the antagonize exchange. Records last until the library unloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PedInfo {
    int32_t ped;
    bool flag;
    int32_t greetNum;
    int32_t antagonizeNum;
};

// In order of first meeting. Address a record by its index: appending may move the storage.
extern std::vector<PedInfo> pedInfos;

// The index of the record for `ped`, created with both stages at 1 when there is none.
int32_t FindOrAddPedInfo(int32_t ped);

// The record at an index FindOrAddPedInfo gave. Valid until the next record is added.
inline PedInfo& PedInfoAt(int32_t record) {
    return pedInfos[static_cast<size_t>(record)];
}
