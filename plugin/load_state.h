// What the plugin holds from the moment the game loads the library until it unloads it.
#pragma once

// Puts that state back as a fresh load of the library has it: the voice-line catalogue empty (the
// first frame builds it), no ped records, no target, an empty key table, nothing registered, the
// default settings, no key armed and no recording. The simulator calls it before each simulated
// load, and tests that start a new game in the same process do too.
void ResetLoadState();
