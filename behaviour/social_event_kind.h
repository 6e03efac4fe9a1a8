// The social events the game reports between a ped and the player, by the game's kind numbers.
#pragma once

#include <cstdint>

enum SocialEventKind : int32_t {
    Bump = 10,
    PlayerHogtiedPed = 29,
    InsultedByPlayer = 32,
    GroupGreet = 52,
    PedGreetedPlayer = 53,
    PlayerGreetedPed = 54,
    DefusedByPlayer = 64,
};
