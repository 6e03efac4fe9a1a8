// The social events the game reports between a ped and the player, by the game's kind numbers:
// the kinds the plugin asks about, named once. The simulator's scenario files name them the same.
#pragma once

#include <cstdint>

// BRIMMALOCH_SOCIAL_EVENTS(EVENT) expands EVENT(name, kind number) once per kind, in the order
// the scenario reader's messages list them.
// clang-format off
#define BRIMMALOCH_SOCIAL_EVENTS(EVENT) \
    EVENT(PedGreetedPlayer, 53)         \
    EVENT(GroupGreet, 52)               \
    EVENT(PlayerGreetedPed, 54)         \
    EVENT(DefusedByPlayer, 64)          \
    EVENT(InsultedByPlayer, 32)         \
    EVENT(Bump, 10)                     \
    EVENT(PlayerHogtiedPed, 29)
// clang-format on

enum SocialEventKind : int32_t {
#define BRIMMALOCH_SOCIAL_EVENT_KIND(name, number) name = (number),
    BRIMMALOCH_SOCIAL_EVENTS(BRIMMALOCH_SOCIAL_EVENT_KIND)
#undef BRIMMALOCH_SOCIAL_EVENT_KIND
};

struct SocialEventEntry {
    SocialEventKind kind;
    const char* name;  // "PlayerGreetedPed"
};

inline constexpr SocialEventEntry kSocialEvents[] = {
#define BRIMMALOCH_SOCIAL_EVENT_ENTRY(name, number) {name, #name},
    BRIMMALOCH_SOCIAL_EVENTS(BRIMMALOCH_SOCIAL_EVENT_ENTRY)
#undef BRIMMALOCH_SOCIAL_EVENT_ENTRY
};
