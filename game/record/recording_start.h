// What a recording starts with, so that replay begins where the game was: the plugin's version,
// how the recording began, the settings in force, the frame loop's variables by name, and the
// per-ped records. The plugin's writer keeps it in the Start chunk; the simulator's reader gives
// it back as it was.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/record/recording_bytes.h"

namespace recording {

struct Setting {
    std::string section;
    std::string key;
    std::string value;
};

// A ped the plugin had met: its handle, its flag, and the stages its greeting and antagonize
// exchanges had reached.
struct PedRecord {
    int32_t ped = 0;
    bool flag = false;
    int32_t greetNum = 0;
    int32_t antagonizeNum = 0;
};

struct StartRecord {
    std::string pluginVersion;
    bool startedByKey = false;  // in the middle of a game, rather than from the script's start
    std::vector<Setting> settings;
    std::vector<std::pair<std::string, int64_t>> values;     // the variables' own names
    std::vector<std::pair<std::string, std::string>> texts;  // e.g. antagonizeMark
    std::vector<PedRecord> peds;                             // in order of first meeting
};

void PutStart(ByteSink& sink, const StartRecord& start);
// False, with the source's problem, when the payload is not a start; ReadProblem::None then means
// bytes are left over after it.
bool TakeStart(ByteSource& source, StartRecord& start);

}  // namespace recording
