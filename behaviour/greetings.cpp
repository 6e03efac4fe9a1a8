#include "behaviour/greetings.h"

#include "behaviour/ped_info.h"
#include "behaviour/voice_switches.h"
#include "catalogue/catalogue.h"
#include "game/natives.h"
#include "speech/playback.h"
#include "speech/random.h"
#include "speech/trace.h"

// Model names go to the game exactly as written, mixed case included.
const CampMember campRoster[kCampRosterSize] = {
    {"CS_dutch", "dutch", &greetDutchLines},
    {"CS_hoseamatthews", "hosea", &greetHoseaLines},
    {"CS_billwilliamson", "bill", &greetBillLines},
    {"CS_johnmarston", "john", &greetJohnLines},
    {"CS_javierescuella", "javier", &greetJavierLines},
    {"CS_sean", "sean", &greetSeanLines},
    {"CS_MicahBell", "micah", &greetMicahLines},
    {"CS_charlessmith", "charles", &greetCharlesLines},
    {"CS_lenny", "lenny", &greetLennyLines},
    {"CS_karen", "karen", &greetKarenLines},
    {"CS_tilly", "tilly", &greetTillyLines},
    {"CS_marybeth", "mary beth", &greetMaryBethLines},
    {"CS_uncle", "uncle", &greetUncleLines},
    {"CS_abigailroberts", "abigail", &greetAbigailLines},
    {"CS_susangrimshaw", "susan", &greetGrimshawLines},
    {"CS_mrpearson", "pearson", &greetPearsonLines},
    {"CS_leostrauss", "strauss", &greetStraussLines},
    {"CS_revswanson", "swanson", &greetSwansonLines},
    {"CS_kieran", "kieran", &greetKieranLines},
    {"CS_mollyoshea", "molly", &greetMollyLines},
    {"CS_jackmarston", "jack", &greetJackLines},
};

namespace {

// 05:31 to 11:59. The minute matters only at five o'clock, so it is asked only then.
bool InMorningWindow(int32_t hour) {
    return (hour == 5 && GetClockMinutes() > 30) || (hour >= 6 && hour <= 11);
}

bool InEveningWindow(int32_t hour) { return hour == 20 || hour == 21; }

// A camp member's own greeting, or the general greetings for anyone else.
const CategoryList& ChooseByWhoThePedIs(int32_t ped) {
    for (const CampMember& member : campRoster) {
        if (IsPedModel(ped, HashOfName(member.model)) != 0) {
            TraceLine(member.trace);
            return *member.lines;
        }
    }
    return greetLines;
}

// A first greeting: in the morning and the evening, half the time a line for the time of day.
const CategoryList& ChooseGreeting(int32_t ped) {
    const int32_t hour = GetClockHours();
    if (InMorningWindow(hour)) {
        if (RandomIndex(2) == 1) {
            TraceLine("morning");
            return morningGreetLines;
        }
    } else if (InEveningWindow(hour)) {
        if (RandomIndex(2) == 1) {
            TraceLine("evening");
            return eveningGreetLines;
        }
    }
    return ChooseByWhoThePedIs(ped);
}

const CategoryList& ChooseFarewell() {
    const int32_t hour = GetClockHours();
    return hour > 0 && hour < 4 ? bedtimeLines : goodbyeLines;
}

}  // namespace

void ReplyToPlayerGreeting(int32_t ped) {
    const int32_t record = FindOrAddPedInfo(ped);
    TraceLine("player greeted ped");
    int32_t& greetNum = PedInfoAt(record).greetNum;
    // Only stage 4 starts the cycle over; a ped that keeps greeting first climbs past it.
    if (greetNum == 4) {
        greetNum = 1;
    }
    const int32_t stage = greetNum;
    // Chosen also with the greetings switched off: the choice asks the game and draws.
    const CategoryList& lines = stage == 1   ? ChooseGreeting(ped)
                                : stage == 2 ? howsItGoingLines
                                : stage == 3 ? ChooseFarewell()
                                             : goodbyeLines;
    if (VoiceOn(VoiceKind::Greetings)) {
        PlayRandomLine(lines);
    }
    TraceLine(kGreetStageTrace, stage);
    TraceLine("PedInfo Size: ", static_cast<uint64_t>(pedInfos.size()));
}
