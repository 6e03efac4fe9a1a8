// One of the game's speech lines that the player character may say: the line's name, the voice
// that speaks it and the variation numbers of that line that may be asked for.
#pragma once

#include <cstddef>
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

// A category list as a playback reads it: the list's own entries, in place. The lists are filled
// once when the script starts and only read afterwards, so a playback sees a list that nothing
// changes while it plays, as a copy would show it, without allocating in the frame.
struct CategoryView {
    // Implicit, so that a reaction hands its list over as it is; the list outlives the call.
    CategoryView(const CategoryList& list) : entries(list.data()), count(list.size()) {}

    const VoiceLineEntry* entries;
    std::size_t count;
};
