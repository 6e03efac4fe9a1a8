// Greetings: when the player greets a ped, the player character answers by the ped's stage (a
// greeting, then how-is-it-going, then a goodbye or a bedtime line), the time of day and who the
// ped is; the 21 camp members have greetings of their own.
#pragma once

#include <cstdint>

#include "catalogue/voice_line.h"

struct CampMember {
    const char* model;
    const char* trace;
    const CategoryList* lines;
};

// Tried in this order; the first model that matches answers.
constexpr int kCampRosterSize = 21;
extern const CampMember campRoster[kCampRosterSize];

// Traced after each answer, followed by the ped's greeting stage that answered (1 to 4).
inline constexpr char kGreetStageTrace[] = "Greet Num that Ran: ";

// The answer to the player greeting `ped`.
void ReplyToPlayerGreeting(int32_t ped);
