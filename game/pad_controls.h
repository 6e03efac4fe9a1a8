// The game's controls a player may bind Brimmaloch's actions to, as button combinations in
// Brimmaloch.ini: the game's own control names with their hashes, and the pad's buttons by the
// names players know them by, Xbox and PlayStation alike, each standing for the frontend control
// the game names after that button.
//
// The names and hashes are taken from the public list of the game's controls kept in the
// femga/rdr3_discoveries repository on GitHub (Controls/README.md). A hash is the game's hash of
// the name (HashOfName); the plugin asks the game for it at every use and keeps the list's value
// only so that a misspelt row shows.
#pragma once

#include <cstdint>

struct GameControl {
    const char* name;
    uint32_t hash;
};

// clang-format off
inline constexpr GameControl kGameControls[] = {
    // The frontend controls named after the pad's buttons.
    {"INPUT_FRONTEND_ACCEPT",          0xC7B5340A},
    {"INPUT_FRONTEND_CANCEL",          0x156F7119},
    {"INPUT_FRONTEND_X",               0x6DB8C62F},
    {"INPUT_FRONTEND_Y",               0x7C0162C0},
    {"INPUT_FRONTEND_LB",              0xE885EF16},
    {"INPUT_FRONTEND_RB",              0x17BEC168},
    {"INPUT_FRONTEND_LT",              0x51104035},
    {"INPUT_FRONTEND_RT",              0x6FED71BC},
    {"INPUT_FRONTEND_LS",              0x43CDA5B0},
    {"INPUT_FRONTEND_RS",              0x7DA48D2A},
    {"INPUT_FRONTEND_UP",              0x6319DB71},
    {"INPUT_FRONTEND_DOWN",            0x05CA7C52},
    {"INPUT_FRONTEND_LEFT",            0xA65EBAB4},
    {"INPUT_FRONTEND_RIGHT",           0xDEB34313},
    {"INPUT_FRONTEND_PAUSE",           0xD82E0BD2},
    {"INPUT_FRONTEND_SELECT",          0x171910DC},
    // Other frontend controls.
    {"INPUT_FRONTEND_RDOWN",           0x5734A944},
    {"INPUT_FRONTEND_RUP",             0xD7DE6B1E},
    {"INPUT_FRONTEND_RLEFT",           0x39336A4F},
    {"INPUT_FRONTEND_RRIGHT",          0x5B48F938},
    {"INPUT_FRONTEND_PAUSE_ALTERNATE", 0x4A903C11},
    {"INPUT_FRONTEND_NAV_UP",          0x8CFFE0A1},
    {"INPUT_FRONTEND_NAV_DOWN",        0x78114AB3},
    {"INPUT_FRONTEND_NAV_LEFT",        0x877F1027},
    {"INPUT_FRONTEND_NAV_RIGHT",       0x08BD758C},
    // The controls Brimmaloch itself answers.
    {"INPUT_HORSE_SPRINT",             0x5AA007D7},
    {"INPUT_HORSE_STOP",               0xE16B9AAD},
    {"INPUT_INTERACT_LOCKON_ROB",      0x9FA5AD07},
    {"INPUT_INTERACT_LOCKON_POS",      0xF63A17F9},
    {"INPUT_INTERACT_LOCKON_NEG",      0x26A18F47},
    // The player's own controls on foot and on horseback.
    {"INPUT_AIM",                      0xF84FA74F},
    {"INPUT_ATTACK",                   0x07CE1E61},
    {"INPUT_CINEMATIC_CAM",            0x620A6C5E},
    {"INPUT_CONTEXT_A",                0x5181713D},
    {"INPUT_CONTEXT_B",                0x3B24C470},
    {"INPUT_CONTEXT_X",                0xE3BF959B},
    {"INPUT_CONTEXT_Y",                0xD51B784F},
    {"INPUT_CONTEXT_LT",               0xC13A6564},
    {"INPUT_CONTEXT_RT",               0x07B8BEAF},
    {"INPUT_COVER",                    0xDE794E3E},
    {"INPUT_DIVE",                     0x06052D11},
    {"INPUT_DUCK",                     0xDB096B85},
    {"INPUT_ENTER",                    0xCEFD9220},
    {"INPUT_HORSE_COMMAND_FLEE",       0x4216AF06},
    {"INPUT_HORSE_COMMAND_FOLLOW",     0x763E4D27},
    {"INPUT_HORSE_EXIT",               0xCBDB82A8},
    {"INPUT_HORSE_LOOK_BEHIND",        0x81280569},
    {"INPUT_HUD_SPECIAL",              0x580C4473},
    {"INPUT_INTERACT_LOCKON",          0xF8982F00},
    {"INPUT_JUMP",                     0xD9D0E1C0},
    {"INPUT_LOOK_BEHIND",              0x9959A6F0},
    {"INPUT_LOOT",                     0x41AC83D1},
    {"INPUT_MAP",                      0xE31C6A41},
    {"INPUT_MELEE_ATTACK",             0xB2F377E8},
    {"INPUT_MELEE_BLOCK",              0xB5EEEFB7},
    {"INPUT_NEXT_CAMERA",              0x7F8D09B8},
    {"INPUT_OPEN_JOURNAL",             0xF3830D8E},
    {"INPUT_OPEN_SATCHEL_MENU",        0x4CC0E2FE},
    {"INPUT_OPEN_WHEEL_MENU",          0xAC4BD4F1},
    {"INPUT_PHOTO_MODE",               0x3C0A40F2},
    {"INPUT_PICKUP",                   0xE6360A8E},
    {"INPUT_PLAYER_MENU",              0x80F28E95},
    {"INPUT_QUICK_USE_ITEM",           0xC1989F95},
    {"INPUT_RELOAD",                   0xE30CD707},
    {"INPUT_REVEAL_HUD",               0xCF8A4ECA},
    {"INPUT_SELECT_ITEM_WHEEL",        0x1F6D95E5},
    {"INPUT_SELECT_RADAR_MODE",        0x0F39B3D4},
    {"INPUT_SPECIAL_ABILITY",          0xCEE12B50},
    {"INPUT_SPRINT",                   0x8FFC75D6},
    {"INPUT_SWITCH_SHOULDER",          0x827E9EE8},
    {"INPUT_TOGGLE_HOLSTER",           0xB238FE0B},
    {"INPUT_WHISTLE",                  0x24978A28},
    {"INPUT_WHISTLE_HORSEBACK",        0xE7EB9185},
    // The controls the game leaves to scripts.
    {"INPUT_SCRIPT_PAD_UP",            0x0DC15ADD},
    {"INPUT_SCRIPT_PAD_LEFT",          0x1AF81D9E},
    {"INPUT_SCRIPT_PAD_RIGHT",         0x82A9B758},
    {"INPUT_SCRIPT_RDOWN",             0x37933367},
    {"INPUT_SCRIPT_RUP",               0x771D6E13},
    {"INPUT_SCRIPT_RRIGHT",            0x22A3B800},
    {"INPUT_SCRIPT_LT",                0x2B314A1E},
    {"INPUT_SCRIPT_RT",                0x26E9CD17},
    {"INPUT_SCRIPT_RB",                0x91E9231C},
};
// clang-format on
inline constexpr int kGameControlCount =
    static_cast<int>(sizeof kGameControls / sizeof kGameControls[0]);

// A pad button as a player names it, and the control (in kGameControls) that stands for it.
struct PadButtonName {
    const char* name;
    const char* control;
};

// clang-format off
inline constexpr PadButtonName kPadButtonNames[] = {
    {"A",         "INPUT_FRONTEND_ACCEPT"},
    {"Cross",     "INPUT_FRONTEND_ACCEPT"},
    {"B",         "INPUT_FRONTEND_CANCEL"},
    {"Circle",    "INPUT_FRONTEND_CANCEL"},
    {"X",         "INPUT_FRONTEND_X"},
    {"Square",    "INPUT_FRONTEND_X"},
    {"Y",         "INPUT_FRONTEND_Y"},
    {"Triangle",  "INPUT_FRONTEND_Y"},
    {"LB",        "INPUT_FRONTEND_LB"},
    {"L1",        "INPUT_FRONTEND_LB"},
    {"RB",        "INPUT_FRONTEND_RB"},
    {"R1",        "INPUT_FRONTEND_RB"},
    {"LT",        "INPUT_FRONTEND_LT"},
    {"L2",        "INPUT_FRONTEND_LT"},
    {"RT",        "INPUT_FRONTEND_RT"},
    {"R2",        "INPUT_FRONTEND_RT"},
    {"LS",        "INPUT_FRONTEND_LS"},
    {"L3",        "INPUT_FRONTEND_LS"},
    {"RS",        "INPUT_FRONTEND_RS"},
    {"R3",        "INPUT_FRONTEND_RS"},
    {"DPadUp",    "INPUT_FRONTEND_UP"},
    {"DPadDown",  "INPUT_FRONTEND_DOWN"},
    {"DPadLeft",  "INPUT_FRONTEND_LEFT"},
    {"DPadRight", "INPUT_FRONTEND_RIGHT"},
    {"Menu",      "INPUT_FRONTEND_PAUSE"},
    {"Start",     "INPUT_FRONTEND_PAUSE"},
    {"Options",   "INPUT_FRONTEND_PAUSE"},
    {"View",      "INPUT_FRONTEND_SELECT"},
    {"Back",      "INPUT_FRONTEND_SELECT"},
    {"Share",     "INPUT_FRONTEND_SELECT"},
};
// clang-format on
