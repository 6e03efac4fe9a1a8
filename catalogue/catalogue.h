// The catalogue: the 48 category lists of the game's own speech lines that the player character
// may say, filled once at script start.
#pragma once

#include <cstddef>

#include "catalogue/voice_line.h"

// BRIMMALOCH_CATEGORY_LISTS(LIST) expands LIST(name) once per list, in build order.
// clang-format off
#define BRIMMALOCH_CATEGORY_LISTS(LIST) \
    LIST(greetLines)                    \
    LIST(howsItGoingLines)              \
    LIST(goodbyeLines)                  \
    LIST(irritatedLines)                \
    LIST(takingTooLongLines)            \
    LIST(dismissiveLines)               \
    LIST(angryLines)                    \
    LIST(thrownLines)                   \
    LIST(excuseLines)                   \
    LIST(threatenLines)                 \
    LIST(playerFleeingLines)            \
    LIST(postKnockoutLines)             \
    LIST(defuseLines)                   \
    LIST(slowDownLines)                 \
    LIST(morningGreetLines)             \
    LIST(eveningGreetLines)             \
    LIST(lootBodyLines)                 \
    LIST(bedtimeLines)                  \
    LIST(angeredInCoverLines)           \
    LIST(tauntEnemyLines)               \
    LIST(greetDutchLines)               \
    LIST(greetHoseaLines)               \
    LIST(greetJohnLines)                \
    LIST(greetJavierLines)              \
    LIST(greetBillLines)                \
    LIST(greetMicahLines)               \
    LIST(greetCharlesLines)             \
    LIST(greetSeanLines)                \
    LIST(greetLennyLines)               \
    LIST(greetKarenLines)               \
    LIST(greetTillyLines)               \
    LIST(greetMaryBethLines)            \
    LIST(greetUncleLines)               \
    LIST(greetAbigailLines)             \
    LIST(greetGrimshawLines)            \
    LIST(greetPearsonLines)             \
    LIST(greetStraussLines)             \
    LIST(greetSwansonLines)             \
    LIST(greetKieranLines)              \
    LIST(greetMollyLines)               \
    LIST(greetJackLines)                \
    LIST(giddyUpLines)                  \
    LIST(nearMissLines)                 \
    LIST(allyTauntLines)                \
    LIST(meleeKoLines)                  \
    LIST(allyIsShotLines)               \
    LIST(whoaLines)                     \
    LIST(bumpLines)            
// clang-format on

#define BRIMMALOCH_CATEGORY_LIST_DECLARATION(name) extern CategoryList name;
BRIMMALOCH_CATEGORY_LISTS(BRIMMALOCH_CATEGORY_LIST_DECLARATION)
#undef BRIMMALOCH_CATEGORY_LIST_DECLARATION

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

// The number of lists: one enumerator per list, then the count.
enum CategoryListNumber : std::size_t {
#define BRIMMALOCH_CATEGORY_LIST_NUMBER(name) kCategoryListNumber_##name,
    BRIMMALOCH_CATEGORY_LISTS(BRIMMALOCH_CATEGORY_LIST_NUMBER)
#undef BRIMMALOCH_CATEGORY_LIST_NUMBER
    kCategoryListNumberEnd
};
constexpr std::size_t kCategoryListCount = kCategoryListNumberEnd;
static_assert(kCategoryListCount == 48, "the catalogue's 48 lists");
extern const NamedCategoryList categoryLists[kCategoryListCount];
