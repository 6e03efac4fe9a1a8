#include "behaviour/social_pass.h"

#include "behaviour/greetings.h"
#include "behaviour/ped_info.h"
#include "behaviour/reactions.h"
#include "game/natives.h"
#include "game/social_events.h"
#include "speech/trace.h"

namespace {

bool HoldsAntagonizeMark(const std::string& antagonizeMark) {
    return antagonizeMark == "F";
}

// Inline: an idle frame asks it 217 times, and a call of its own would cost as much as the
// native call it wraps.
inline bool Reported(int32_t ped, int32_t playerId, SocialEventKind kind) {
    // The game's fourth argument is always 1.
    return HasSocialEvent(ped, playerId, kind, 1) != 0;
}

// The events of one slot, in the order the game's reports are answered. An empty slot (0) is
// asked like any other.
void AnswerPed(int32_t ped, int32_t playerId, std::string& antagonizeMark) {
    // The ped's own greeting only advances its stage; the slot's answer comes from what follows.
    if (Reported(ped, playerId, PedGreetedPlayer)) {
        const int32_t record = FindOrAddPedInfo(ped);
        TraceLine("ped greeted player");
        // Unbounded: past the top of its 32-bit range the count goes round instead of overflowing.
        int32_t& greetNum = PedInfoAt(record).greetNum;
        greetNum = static_cast<int32_t>(static_cast<uint32_t>(greetNum) + 1U);
    }
    if (Reported(ped, playerId, GroupGreet)) {
        AnswerGroupGreet();
        return;
    }
    if (Reported(ped, playerId, PlayerGreetedPed) && !HoldsAntagonizeMark(antagonizeMark)) {
        ReplyToPlayerGreeting(ped);
        return;
    }
    if (Reported(ped, playerId, DefusedByPlayer)) {
        AnswerDefuse();
        return;
    }
    // After the antagonize prompt, the next greeting of any ped is taken as an insult.
    if (Reported(ped, playerId, InsultedByPlayer) ||
        (Reported(ped, playerId, PlayerGreetedPed) && HoldsAntagonizeMark(antagonizeMark))) {
        AnswerInsult(ped, antagonizeMark);
        return;
    }
    if (Reported(ped, playerId, Bump)) {
        AnswerBump();
        return;
    }
    if (Reported(ped, playerId, PlayerHogtiedPed)) {
        AnswerHogtie();
    }
}

}  // namespace

void RunSocialPass(int32_t playerId, const NearbyPeds& nearbyPeds, std::string& antagonizeMark) {
    for (int32_t slot = 1; slot <= NearbyPeds::kCapacity; ++slot) {
        AnswerPed(nearbyPeds.slots[slot], playerId, antagonizeMark);
    }
}
