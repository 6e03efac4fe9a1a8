// Which kinds of Sadie's lines are played, and whether the game's own speech on the player is
// kept quiet ([Voice] in Brimmaloch.ini). A kind switched off changes nothing but its playback:
// every step still asks the game the same, decides, counts and marks as with all on, so that
// switching it back on resumes exactly where the game is.
#pragma once

struct VoiceSwitches {
    bool riding = true;          // giddy-up and whoa
    bool greetings = true;       // answers to greetings, both ways
    bool reactions = true;       // insults, defusing, bumps
    bool lockOnPrompts = true;   // threaten, dismiss, rob, call out
    bool quietGameVoice = true;  // the voice step renames and stops the game's own speech
};

// Set on the script fibre at start and on reload; read there by the steps.
inline VoiceSwitches voiceSwitches;
