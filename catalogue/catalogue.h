// The catalogue: the 48 category lists of the game's own speech lines that the player character
// may say, filled once at script start.
#pragma once

#include <cstddef>

#include "catalogue/voice_line.h"

extern CategoryList greetLines;
extern CategoryList howsItGoingLines;
extern CategoryList goodbyeLines;
extern CategoryList irritatedLines;
extern CategoryList takingTooLongLines;
extern CategoryList dismissiveLines;
extern CategoryList angryLines;
extern CategoryList thrownLines;
extern CategoryList excuseLines;
extern CategoryList threatenLines;
extern CategoryList playerFleeingLines;
extern CategoryList postKnockoutLines;
extern CategoryList defuseLines;
extern CategoryList slowDownLines;
extern CategoryList morningGreetLines;
extern CategoryList eveningGreetLines;
extern CategoryList lootBodyLines;
extern CategoryList bedtimeLines;
extern CategoryList angeredInCoverLines;
extern CategoryList tauntEnemyLines;
extern CategoryList greetDutchLines;
extern CategoryList greetHoseaLines;
extern CategoryList greetJohnLines;
extern CategoryList greetJavierLines;
extern CategoryList greetBillLines;
extern CategoryList greetMicahLines;
extern CategoryList greetCharlesLines;
extern CategoryList greetSeanLines;
extern CategoryList greetLennyLines;
extern CategoryList greetKarenLines;
extern CategoryList greetTillyLines;
extern CategoryList greetMaryBethLines;
extern CategoryList greetUncleLines;
extern CategoryList greetAbigailLines;
extern CategoryList greetGrimshawLines;
extern CategoryList greetPearsonLines;
extern CategoryList greetStraussLines;
extern CategoryList greetSwansonLines;
extern CategoryList greetKieranLines;
extern CategoryList greetMollyLines;
extern CategoryList greetJackLines;
extern CategoryList giddyUpLines;
extern CategoryList nearMissLines;
extern CategoryList allyTauntLines;
extern CategoryList meleeKoLines;
extern CategoryList allyIsShotLines;
extern CategoryList whoaLines;
extern CategoryList bumpLines;

// Fills every list, in catalogue order. It runs at each start of the script; only the first start
// of a load builds, so a restarted script finds the same 209 entries.
void BuildCatalogue();

// Empties every list, as a fresh load of the library has them; the next BuildCatalogue builds again.
void ClearCatalogue();

// Every list by its name, in build order, for listing and checking the catalogue.
struct NamedCategoryList {
    const char* name;
    CategoryList* lines;
};

constexpr std::size_t kCategoryListCount = 48;
extern const NamedCategoryList categoryLists[kCategoryListCount];
