// One of the game's speech lines that the player character may say: the line's name, the voice
// that speaks it and the variation numbers of that line that may be asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VoiceLineEntry {
    std::string VoiceLine;
    std::string VoiceName;
    std::vector<int32_t> Variations;
};

// A category list: the lines for one kind of reaction, in catalogue order. Position matters: an
// entry that stands twice is twice as likely to be played.
using CategoryList = std::vector<VoiceLineEntry>;
