// Every line the player character can say, list by list, in the order the lists are built.
//
// A row is { line name, voice, variation numbers }: the names are the game's own identifiers and
// go to the game exactly as written. To add a line, add a row to its list. Repeats are deliberate:
// a row that stands twice in a list is twice as likely to be played.

#include <initializer_list>

#include "catalogue/catalogue.h"

namespace {

// Tells whether the lists hold their rows now. BuildCatalogue sets it and ClearCatalogue resets
// it, so a second build without a clear in between adds nothing. It is a plain bool without a
// lock, so the two functions must not run at the same time on different threads.
bool catalogueBuilt = false;

// Adds the rows behind whatever the list already holds and never empties it first. Two calls on
// one list therefore add up, which is why BuildCatalogue needs its guard.
void Append(CategoryList& list, std::initializer_list<VoiceLineEntry> rows) {
    // The elements of an initializer_list are const, so the insert copies them; the list keeps its
    // own entries once the temporary rows of the call are gone.
    list.insert(list.end(), rows.begin(), rows.end());
}

}  // namespace

// Defines one global list per name. They stand outside the unnamed namespace so that other files
// can link to them.
#define BRIMMALOCH_CATEGORY_LIST_DEFINITION(name) CategoryList name;
// The same table of names also fills categoryLists below, so a list cannot be defined here and be
// left out there. No semicolon follows, as each expansion brings its own.
BRIMMALOCH_CATEGORY_LISTS(BRIMMALOCH_CATEGORY_LIST_DEFINITION)
#undef BRIMMALOCH_CATEGORY_LIST_DEFINITION

const NamedCategoryList categoryLists[kCategoryListCount] = {
#define BRIMMALOCH_CATEGORY_LIST_ENTRY(name) {#name, &(name)},
    BRIMMALOCH_CATEGORY_LISTS(BRIMMALOCH_CATEGORY_LIST_ENTRY)
#undef BRIMMALOCH_CATEGORY_LIST_ENTRY
};

// Empties the lists and makes the next BuildCatalogue fill them afresh. Pointers, references and
// iterators to rows taken before this call are no longer valid after it.
void ClearCatalogue() {
    // The entries are const, but each holds a pointer to a list that is not, so the lists can be
    // emptied through them. Going through the table also reaches a newly added list without a
    // change here.
    for (const NamedCategoryList& list : categoryLists) {
        list.lines->clear();
    }
    // Without this reset the next BuildCatalogue would return at once and the lists would stay
    // empty.
    catalogueBuilt = false;
}

// Fills the lists from the rows below, once until the next ClearCatalogue. A new list needs both
// its name in BRIMMALOCH_CATEGORY_LISTS and an Append here; with the name alone it exists but
// stays empty.
void BuildCatalogue() {
    // A second pass would append each row again: the nine rows of greetLines would become
    // eighteen.
    if (catalogueBuilt) {
        return;
    }
    catalogueBuilt = true;

    // Variation numbers belong to the pair of name and voice, not to the name alone:
    // GREET_PLAYER_CASUAL has 1, 3 and 4 under SADIE_ADLER but 2 under SADIE_ADLER_ES. Changing a
    // row's voice therefore means checking its numbers too.
    Append(greetLines, {
        {"GREET_ARTHUR_SITDOWN", "SADIE_ADLER", {1, 2, 3, 4, 5}},
        {"GREET_GENERAL_FAMILIAR", "SADIE_ADLER", {1, 2, 3, 4, 5}},
        {"GREET_GENERAL_FAMILIAR", "SADIE_ADLER_ES", {1, 2}},
        {"GREET_GENERAL_STRANGER", "SADIE_ADLER_ES", {1, 2, 3}},
        {"GREET_PLAYER_CASUAL", "SADIE_ADLER", {1, 3, 4}},
        {"GREET_PLAYER_CASUAL", "SADIE_ADLER_ES", {2}},
        {"GREET_PLAYER_CASUAL_ANNOYED", "SADIE_ADLER", {2, 3}},
        {"GREET_PLAYER_CASUAL_BEAVER", "SADIE_ADLER", {2, 3}},
        {"MINIGAME_COMPANION_GENERIC_GREET", "SADIE_ADLER", {1, 5}},
    });
    Append(howsItGoingLines, {
        {"HOWS_IT_GOING", "SADIE_ADLER", {1, 2, 3}},
        {"HOWS_IT_GOING_BEAVER", "SADIE_ADLER", {1, 2, 3}},
        {"PLAYER_HANGING_AROUND_BEAVER", "SADIE_ADLER", {1}},
        {"SCOUT_GREET_NEUTRAL", "SADIE_ADLER", {2}},
    });
    // GENERIC_EXCUSE_MYSELF is split between two lists: 1 and 3 are here, 2 is in excuseLines.
    // GENERIC_EXCUSE_MYSELF_DOWN 3 stands in both.
    Append(goodbyeLines, {
        {"CAMP_GOODBYE", "SADIE_ADLER", {3, 4}},
        {"CAMP_GOODBYE_BEAVER", "SADIE_ADLER", {3}},
        {"GENERIC_EXCUSE_MYSELF", "SADIE_ADLER", {1, 3}},
        {"GENERIC_EXCUSE_MYSELF_DOWN", "SADIE_ADLER", {3}},
        {"GENERIC_GOODBYE", "SADIE_ADLER", {1, 2, 3}},
        {"GENERIC_GOODBYE", "SADIE_ADLER_ES", {1, 2, 3}},
        {"MINIGAME_COMPANION_COMMENT_LEAVE", "SADIE_ADLER", {1, 5}},
        {"RELIEVED_REACT", "SADIE_ADLER", {1, 2, 3}},
        {"RELIEVED_REACT", "SADIE_ADLER_ES", {1, 2, 3}},
        {"SCOUT_GOODBYE", "SADIE_ADLER", {1, 2, 3, 4}},
    });
    // Some names here come back in other lists with other numbers: PLAYER_SHOOTS_RANDOMLY_RSAD1
    // has 2 here and 1 in dismissiveLines, and ALLY_FRIENDLY_FIRE_REACT has 6 here and 3 in
    // angryLines.
    Append(irritatedLines, {
        {"ALLY_FRIENDLY_FIRE_REACT", "SADIE_ADLER_ES", {6}},
        {"GET_AWAY_FROM_ME", "SADIE_ADLER", {1, 2, 3, 4, 5}},
        {"IGNORING_YOU", "SADIE_ADLER", {1, 2, 3, 4, 5, 6}},
        {"INSULT_RESPONSE_STRANGE_OUTFIT", "SADIE_ADLER", {1, 2}},
        {"PLAYER_ACTING_WEIRD", "SADIE_ADLER", {1, 2, 3}},
        {"PLAYER_ACTING_WEIRD_ANNOYED", "SADIE_ADLER", {1, 2, 3}},
        {"PLAYER_ACTING_WEIRD_DOWN", "SADIE_ADLER", {1, 2}},
        {"PLAYER_CAUSING_TROUBLE", "SADIE_ADLER", {1, 2, 3}},
        {"PLAYER_FOLLOWING", "SADIE_ADLER", {2}},
        {"PLAYER_GETS_IN_WAY", "SADIE_ADLER", {1, 2, 3}},
        {"PLAYER_HANGING_AROUND_ANNOYED", "SADIE_ADLER", {1, 2}},
        {"PLAYER_IN_STRANGE_OUTFIT", "SADIE_ADLER", {1, 2}},
        {"PLAYER_LOITERING", "SADIE_ADLER", {3}},
        {"PLAYER_LOITERING_ANNOYED", "SADIE_ADLER", {1, 2, 3}},
        {"PLAYER_SHOOTS_RANDOMLY_RSAD1", "SADIE_ADLER", {2}},
        {"PLAYER_STARING", "SADIE_ADLER", {1, 2, 3}},
        {"PLAYER_TARGETS_PED", "SADIE_ADLER", {1}},
        {"PLAYER_THROWN", "SADIE_ADLER", {2, 3}},
    });
    // One row with one number, so this list has a single variation to offer. Number 5 of the same
    // name is in threatenLines.
    Append(takingTooLongLines, {
        {"FFF_COMPANION_TAKING_TOO_LONG", "SADIE_ADLER", {1}},
    });
    // Lists share names but not rows, so an edit here leaves the others as they are:
    // GENERIC_INTERRUPT has 1, 5, 9 and 10 here, while slowDownLines has its own row with only 1.
    Append(dismissiveLines, {
        {"DISMISSIVE_REACT", "SADIE_ADLER", {1, 2, 3, 4, 5}},
        {"DISMISSIVE_REACT_ANNOYED", "SADIE_ADLER", {1, 2, 3}},
        {"DISMISSIVE_REACT_BEAVER", "SADIE_ADLER", {1, 2, 3}},
        {"GENERIC_INTERRUPT", "SADIE_ADLER", {1, 5, 9, 10}},
        {"GENERIC_MOCK_ON_DISPUTE", "SADIE_ADLER", {2, 3}},
        {"INSULT_RESPONSE", "SADIE_ADLER", {1, 2, 3, 4, 5}},
        {"INSULT_RESPONSE_MUDDY", "SADIE_ADLER", {1, 2}},
        {"INSULT_RESPONSE_PLAYER_DRUNK", "SADIE_ADLER", {1, 2}},
        {"PLAYER_FOLLOWING_ANNOYED", "SADIE_ADLER", {1}},
        {"PLAYER_JUMPS_OFF_WAGON", "SADIE_ADLER", {1, 3}},
        {"PLAYER_LOITERING", "SADIE_ADLER", {3}},
        {"PLAYER_LOITERING_BEAVER", "SADIE_ADLER", {3}},
        {"PLAYER_SHOOTS_RANDOMLY_RSAD1", "SADIE_ADLER", {1}},
        {"PLAYER_SHOOTS_RANDOMLY_RSAD4_RIDE1", "SADIE_ADLER", {2}},
        {"PLAYER_SHOOTS_RANDOMLY_RSAD5_RIDE1", "SADIE_ADLER", {3}},
        {"PLAYER_WEAPON_RANDOMLY", "SADIE_ADLER", {1, 2, 3}},
        {"WHATS_YOUR_PROBLEM", "SADIE_ADLER", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"GREET_CLEET_BEAVER", "SADIE_ADLER", {1, 2}},
        {"INSULT_RESPONSE_BEAVER", "SADIE_ADLER", {3}},
    });
    // Two names take two of the 37 rows each under the same voice. The WON_DISPUTE rows do not
    // overlap (5, then 1 to 4), but those of CHALLENGE_THREATEN_AGAIN do: 2 and 3 are in both, 1
    // only in the second. Merging such a pair would leave the name one row instead of two and so
    // change its weight.
    Append(angryLines, {
        {"ALLY_COMMENT_MELEE_KO", "SADIE_ADLER_ES", {2}},
        {"ALLY_COMMENT_PLAYER_KILL", "SADIE_ADLER_ES", {4}},
        {"ALLY_COMMENT_PLAYER_MELEE_KO", "SADIE_ADLER", {1, 2, 3}},
        {"CHALLENGE_THREATEN_AGAIN", "SADIE_ADLER", {2, 3}},
        {"GENERIC_ANGRY_REACTION", "SADIE_ADLER", {1, 2, 3}},
        {"GENERIC_ANGRY_REACTION", "SADIE_ADLER_ES", {1, 2, 3}},
        {"GENERIC_CURSE_HIGH", "SADIE_ADLER", {1, 2, 3}},
        {"GENERIC_CURSE_HIGH", "SADIE_ADLER_ES", {1, 2, 3}},
        {"IGNORING_YOU", "SADIE_ADLER_ES", {1, 2, 3}},
        {"PLAYER_SHOOTS_RANDOMLY", "SADIE_ADLER", {3}},
        {"WAKE_UP_RESPONSE_ANNOYED", "SADIE_ADLER", {1}},
        {"ALLY_FRIENDLY_FIRE_REACT", "SADIE_ADLER_ES", {3}},
        {"BUMP_TROUBLE_RECENTLY", "SADIE_ADLER", {3}},
        {"CAMP_STORY_RESPONSE_FUNNY_03", "SADIE_ADLER", {3}},
        {"CHALLENGE_THREATEN", "SADIE_ADLER", {3, 4, 5}},
        {"CHALLENGE_THREATEN_AGAIN", "SADIE_ADLER", {1, 2, 3}},
        {"WON_DISPUTE", "SADIE_ADLER", {5}},
        {"WON_DISPUTE_DOWN", "SADIE_ADLER", {2, 3}},
        {"WON_DISPUTE_ESCALATED", "SADIE_ADLER", {1, 2, 3, 4}},
        {"WRONGED_BY_PLAYER", "SADIE_ADLER", {3}},
        {"FACE_SLAP", "SADIE_ADLER", {1, 2, 3, 4, 5}},
        {"FACE_SLAP_DOWN", "SADIE_ADLER", {1, 2}},
        {"FFF_COMPANION_START_AGGRO", "SADIE_ADLER", {1, 2, 3}},
        {"FFF_COMPANION_TAUNT_DOING_WELL", "SADIE_ADLER", {2, 3, 4}},
        {"GENERIC_SHOCKED_DISBELIEF", "SADIE_ADLER", {1}},
        {"GENERIC_SHOCKED_HIGH", "SADIE_ADLER", {1, 2, 3}},
        {"GENERIC_SHOCKED_MED", "SADIE_ADLER", {1, 2, 3}},
        {"INSULT_RESPONSE_WRONGED_RECENTLY", "SADIE_ADLER", {1, 2, 3}},
        {"INSULT_RESPONSE_WRONGED_RECENTLY_ANNOYED", "SADIE_ADLER", {1, 2, 3}},
        {"KNOCKOUT_WARNING", "SADIE_ADLER", {1, 2}},
        {"PLAYER_SHOOTS_HORSE", "SADIE_ADLER", {1, 2}},
        {"PLAYER_SHOOTS_PED", "SADIE_ADLER", {2, 3}},
        {"SHOOTING_NEAR_CAMP", "SADIE_ADLER", {1, 2, 3}},
        {"STOP_THAT_ANNOYED", "SADIE_ADLER", {1, 2, 3}},
        {"STORM_OFF", "SADIE_ADLER", {1, 2, 3, 4, 5}},
        {"STORM_OFF_DOWN", "SADIE_ADLER", {1, 2, 3}},
        {"WON_DISPUTE", "SADIE_ADLER", {1, 2, 3, 4}},
    });
    Append(thrownLines, {
        {"PLAYER_THROWN_SAD2_RIDE1", "SADIE_ADLER", {1}},
        {"PLAYER_THROWN_SAD3_RIDE1", "SADIE_ADLER", {1, 2}},
        {"PLAYER_THROWN_SAD4_RIDE1", "SADIE_ADLER", {1}},
    });
    // PLAYER_DRIVING_BADLY stands twice with the same number 1, but under two voices, so these are
    // two different lines and not a repeat.
    Append(excuseLines, {
        {"DEFUSE_RESPONSE_BEAVER", "SADIE_ADLER", {3}},
        {"DISMISSIVE_REACT", "SADIE_ADLER_ES", {5}},
        {"FFF_COMPANION_SUCCESSFUL_LEAVE_GAME", "SADIE_ADLER", {1, 2}},
        {"GENERIC_EXCUSE_MYSELF", "SADIE_ADLER", {2}},
        {"GENERIC_EXCUSE_MYSELF_ANNOYED", "SADIE_ADLER", {1, 2, 3}},
        {"GENERIC_EXCUSE_MYSELF_DOWN", "SADIE_ADLER", {3}},
        {"GOING_BADLY", "SADIE_ADLER", {1}},
        {"GREET_AGAIN_ANNOYED", "SADIE_ADLER", {1}},
        {"GREET_SADIE_KIECNV7_RESPONSE", "SADIE_ADLER", {1}},
        {"INSULT_RESPONSE_BEAVER", "SADIE_ADLER", {3}},
        {"PLAYER_DISMOUNTS", "SADIE_ADLER", {3}},
        {"PLAYER_DRIVING_BADLY", "SADIE_ADLER", {1}},
        {"PLAYER_DRIVING_BADLY", "SADIE_ADLER_ES", {1}},
        {"PLAYER_WALKS_AWAY", "SADIE_ADLER", {1, 2}},
    });
    // Many names are shared with angryLines, often with fewer numbers: STORM_OFF has only 2 here
    // against 1 to 5 there, and FACE_SLAP leaves out 1. ALLY_COMMENT_MELEE_KO goes the other way,
    // with 2 and 4 here against 2 there.
    Append(threatenLines, {
        {"ALLY_COMMENT_MELEE_KO", "SADIE_ADLER_ES", {2, 4}},
        {"CHALLENGE_THREATEN", "SADIE_ADLER_ES", {2}},
        {"CHALLENGE_THREATEN", "SADIE_ADLER", {3}},
        {"CHALLENGE_THREATEN_AGAIN", "SADIE_ADLER", {1, 2, 3}},
        {"CHEER_ON_BRAWL", "SADIE_ADLER", {1}},
        {"FACE_SLAP", "SADIE_ADLER", {2, 3, 4, 5}},
        {"FFF_COMPANION_START_AGGRO", "SADIE_ADLER", {1, 2}},
        {"FFF_COMPANION_TAUNT_DOING_WELL", "SADIE_ADLER", {3}},
        {"INSULT_RESPONSE_WRONGED_RECENTLY_ANNOYED", "SADIE_ADLER", {2}},
        {"STORM_OFF", "SADIE_ADLER", {2}},
        {"FFF_COMPANION_TAKING_TOO_LONG", "SADIE_ADLER", {5}},
    });
    // The numbers are the variations themselves, not a count or a range: {1, 3} leaves out 2,
    // which is listed under the other voice only.
    Append(playerFleeingLines, {
        {"REACT_PLAYER_FLEEING", "SADIE_ADLER", {1, 3}},
        {"REACT_PLAYER_FLEEING", "SADIE_ADLER_ES", {2}},
    });
    Append(postKnockoutLines, {
        {"POST_KNOCKOUT_COMMENT", "SADIE_ADLER", {2, 3}},
    });
    // The SADIE_ADLER row of GET_AWAY_FROM_ME is the same as in irritatedLines; the SADIE_ADLER_ES
    // one is only here.
    Append(defuseLines, {
        {"DEFUSE_RESPONSE_ANNOYED", "SADIE_ADLER", {2}},
        {"GET_AWAY_FROM_ME", "SADIE_ADLER", {1, 2, 3, 4, 5}},
        {"GET_AWAY_FROM_ME", "SADIE_ADLER_ES", {1}},
    });
    Append(slowDownLines, {
        {"DRIVEN_FAST", "SADIE_ADLER", {1}},
        {"GENERIC_INTERRUPT", "SADIE_ADLER", {1}},
        {"LEADER_DECELERATES", "SADIE_ADLER", {1, 2, 3}},
        {"LEADER_DECELERATES", "SADIE_ADLER_ES", {1, 3, 4}},
        {"PLAYER_TOO_FAR_AHEAD", "SADIE_ADLER", {1, 2, 3}},
        {"PLAYER_TOO_FAR_AHEAD", "SADIE_ADLER_ES", {1, 3, 4, 5}},
        {"PLAYER_TOO_FAR_AWAY_SAD2_RIDE1", "SADIE_ADLER", {1}},
        {"SLOW_DOWN", "SADIE_ADLER", {1, 2, 3}},
        {"SLOW_DOWN", "SADIE_ADLER_ES", {1, 2, 3}},
    });
    Append(morningGreetLines, {
        {"GREET_MORNING", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_MORNING_ANNOYED", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_PLAYER_MORNING", "SADIE_ADLER", {3, 4}},
        {"GREET_PLAYER_MORNING_BEAVER", "SADIE_ADLER", {1, 2, 3}},
    });
    // Not a mirror of morningGreetLines: the _DOWN row has no counterpart there, and the _BEAVER
    // row there has none here.
    Append(eveningGreetLines, {
        {"GREET_EVENING", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_EVENING_ANNOYED", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_PLAYER_EVENING", "SADIE_ADLER", {3, 4}},
        {"GREET_PLAYER_EVENING_ANNOYED", "SADIE_ADLER", {1}},
        {"GREET_PLAYER_EVENING_DOWN", "SADIE_ADLER", {3}},
    });
    Append(lootBodyLines, {
        {"COMPANION_LOOTS_BODY", "SADIE_ADLER_ES", {2, 3, 5}},
    });
    Append(bedtimeLines, {
        {"TIME_FOR_BED", "SADIE_ADLER", {1, 2, 3}},
        {"TIME_FOR_BED_ANNOYED", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(angeredInCoverLines, {
        {"ALLY_ANGERED_IN_COVER", "SADIE_ADLER", {1, 2, 3}},
        {"ALLY_ANGERED_IN_COVER", "SADIE_ADLER_ES", {1, 2, 3, 4, 5}},
    });
    // Close to allyTauntLines but a list of its own: under SADIE_ADLER_ES it has 1, 2 and 6, where
    // the other has 1 to 6.
    Append(tauntEnemyLines, {
        {"ALLY_TAUNT_ENEMY", "SADIE_ADLER", {1, 2, 3, 4, 5}},
        {"ALLY_TAUNT_ENEMY", "SADIE_ADLER_ES", {1, 2, 6}},
    });
    // From here to greetJackLines each list greets one person, and its rows carry that person's
    // name. A row put in the wrong list would greet somebody by another's name.
    Append(greetDutchLines, {
        {"GREET_DUTCH", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_DUTCH_BEAVER", "SADIE_ADLER", {1, 2}},
    });
    Append(greetHoseaLines, {
        {"GREET_HOSEA", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetJohnLines, {
        {"GREET_JOHN", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_JOHN_BEAVER", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetJavierLines, {
        {"GREET_JAVIER", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_JAVIER_BEAVER", "SADIE_ADLER", {1, 2, 3}},
    });
    // There is no plain GREET_BILL row, only the two suffixed ones; greetMicahLines likewise has
    // only a _BEAVER row.
    Append(greetBillLines, {
        {"GREET_BILL_ANNOYED", "SADIE_ADLER", {1}},
        {"GREET_BILL_BEAVER", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetMicahLines, {
        {"GREET_MICAH_BEAVER", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetCharlesLines, {
        {"GREET_CHARLES", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_CHARLES_BEAVER", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_CHARLES_ANNOYED", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetSeanLines, {
        {"GREET_SEAN", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetLennyLines, {
        {"GREET_LENNY", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetKarenLines, {
        {"GREET_KAREN", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_KAREN_BEAVER", "SADIE_ADLER", {1}},
    });
    Append(greetTillyLines, {
        {"GREET_TILLY", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_TILLY_BEAVER", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetMaryBethLines, {
        {"GREET_MARYBETH", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_MARYBETH_BEAVER", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetUncleLines, {
        {"GREET_UNCLE", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_UNCLE_BEAVER", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetAbigailLines, {
        {"GREET_ABIGAIL", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_ABIGAIL_BEAVER", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetGrimshawLines, {
        {"GREET_GRIMSHAW", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_GRIMSHAW_BEAVER", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetPearsonLines, {
        {"GREET_PEARSON", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_PEARSON_BEAVER", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetStraussLines, {
        {"GREET_STRAUSS", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_STRAUSS_BEAVER", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetSwansonLines, {
        {"GREET_SWANSON", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_SWANSON_BEAVER", "SADIE_ADLER", {1, 2}},
    });
    Append(greetKieranLines, {
        {"GREET_KIERAN", "SADIE_ADLER", {1, 2, 3}},
    });
    Append(greetMollyLines, {
        {"GREET_MOLLY", "SADIE_ADLER", {1, 2, 3}},
    });
    // The same name and voice twice: 1 and 3 are in both rows, 2 only in the first.
    Append(greetJackLines, {
        {"GREET_JACK", "SADIE_ADLER", {1, 2, 3}},
        {"GREET_JACK", "SADIE_ADLER", {1, 3}},
    });
    // The four rows hold 25, 27, 23 and 10 numbers, 85 in all. The repeat rule weighs rows, not
    // numbers, so splitting a long row in two would raise that name's share.
    Append(giddyUpLines, {
        {"GIDDY_UP", "SADIE_ADLER", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
        {"GIDDY_UP_ESCALATED", "SADIE_ADLER", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}},
        {"GIDDY_UP", "SADIE_ADLER_ES", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
        {"GIDDY_UP_ESCALATED", "SADIE_ADLER_ES", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    });
    Append(nearMissLines, {
        {"ALLY_NEAR_MISS", "SADIE_ADLER_ES", {2, 3, 4, 5}},
        {"ALLY_MISS", "SADIE_ADLER_ES", {1, 2, 3, 4, 5}},
    });
    Append(allyTauntLines, {
        {"ALLY_TAUNT_ENEMY", "SADIE_ADLER_ES", {1, 2, 3, 4, 5, 6}},
        {"ALLY_TAUNT_ENEMY", "SADIE_ADLER", {1, 2, 3, 4, 5}},
    });
    // Variation 2 of this line is also in angryLines and threatenLines, and 4 in threatenLines as
    // well.
    Append(meleeKoLines, {
        {"ALLY_COMMENT_MELEE_KO", "SADIE_ADLER_ES", {1, 2, 3, 4, 5}},
    });
    Append(allyIsShotLines, {
        {"ALLY_IS_SHOT", "SADIE_ADLER_ES", {1, 2, 3, 4, 5}},
        {"ALLY_IS_SHOT", "SADIE_ADLER", {1, 2, 3}},
    });
    // Both rows use SADIE_ADLER_ES, unlike giddyUpLines, which has each of its names under both
    // voices.
    Append(whoaLines, {
        {"WHOA", "SADIE_ADLER_ES", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"WHOA_ESCALATED", "SADIE_ADLER_ES", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    });
    Append(bumpLines, {
        {"BUMP", "SADIE_ADLER_ES", {1, 2, 3}},
        {"BUMP_PLAYER", "SADIE_ADLER_ES", {2, 3, 4}},
    });
}
