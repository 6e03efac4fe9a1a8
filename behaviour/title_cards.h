// The plugin's title cards: "Brimmaloch" over a line that tells the player what just happened.
// The plugin shows only these lines, and the simulator's views read a run back from them, so a
// card's words are written here once, beside the one function that shows a card.
#pragma once

#include <cstdint>
#include <string_view>

// Shows the title card, "Brimmaloch" over `line`.
void ShowBrimmalochCard(const char* line);

// Every start of the script: the game's start and each story load.
constexpr const char* kCreditCard = "by Quillith";

// What the card of the toggle and reload keys says of the settings: no reload asked, the file
// read (or no file, which gives the defaults), or a file that could not be used at all, told in
// the log, or with [Log] File = false in force, nowhere.
enum class CardReload : uint8_t { None, Reloaded, NotReloaded, NotReloadedNoLog };
// What it says of Sadie: nothing (she stays as she was), or on or off as she is now.
enum class CardSadie : uint8_t { Unchanged, On, Off };

struct ControlsCard {
    CardReload reload;
    CardSadie sadie;
    const char* line;
};
constexpr ControlsCard kControlsCards[] = {
    {CardReload::None, CardSadie::On, "Sadie on"},
    {CardReload::None, CardSadie::Off, "Sadie off"},
    {CardReload::Reloaded, CardSadie::Unchanged, "settings reloaded"},
    {CardReload::Reloaded, CardSadie::On, "settings reloaded, Sadie on"},
    {CardReload::Reloaded, CardSadie::Off, "settings reloaded, Sadie off"},
    {CardReload::NotReloaded, CardSadie::Unchanged, "settings not reloaded, see Brimmaloch.log"},
    {CardReload::NotReloaded, CardSadie::On, "settings not reloaded, see Brimmaloch.log; Sadie on"},
    {CardReload::NotReloaded, CardSadie::Off,
     "settings not reloaded, see Brimmaloch.log; Sadie off"},
    {CardReload::NotReloadedNoLog, CardSadie::Unchanged,
     "settings not reloaded (no log: [Log] File = false)"},
    {CardReload::NotReloadedNoLog, CardSadie::On,
     "settings not reloaded (no log: [Log] File = false); Sadie on"},
    {CardReload::NotReloadedNoLog, CardSadie::Off,
     "settings not reloaded (no log: [Log] File = false); Sadie off"},
};

// The one card of the toggle and reload keys answered in a frame; nullptr when neither was.
constexpr const char* ControlsCardLine(CardReload reload, CardSadie sadie) {
    for (const ControlsCard& card : kControlsCards) {
        if (card.reload == reload && card.sadie == sadie) {
            return card.line;
        }
    }
    return nullptr;
}

// The row of a card's line, or nullptr when it is no card of those keys.
inline const ControlsCard* FindControlsCard(std::string_view line) {
    for (const ControlsCard& card : kControlsCards) {
        if (line == card.line) {
            return &card;
        }
    }
    return nullptr;
}

// The record key's cards: a recording made and started, stopped with its file whole, or none
// made (at the script's start too, when [Record] Enabled asks for one).
constexpr const char* kRecordingCard = "recording";
constexpr const char* kRecordingStoppedCard = "recording stopped";
// The failed card goes on to say where the log is (or why there is none), so that it never points
// to a log that is not there: "recording failed, see Brimmaloch.log" with the log beside the .asi.
constexpr const char* kRecordingFailedCardLead = "recording failed, ";
// The recorder stopped itself (the size limit, a failed write): shown at the next frame.
// Like the failed card, it goes on to say where the log is.
constexpr const char* kRecorderStoppedCardLead = "recording stopped, ";
