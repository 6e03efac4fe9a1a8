// What the plugin did in a run, read back for the transcript and the timeline from what the game
// saw: the title cards it showed, the speech it stopped, its trace, under the settings the run
// plays with (read by the plugin's own parser). The plugin's own state is never read.
//
//   - Its keys are told by their role and their card: "toggle key: Sadie off", and its button
//     combinations so too: "toggle buttons: Sadie off"; the recorder's own stop by its card alone.
//   - Sadie is off from a card that says "Sadie off" to one that says "Sadie on", and from each
//     start of the script ("by Quillith") while the settings say [General] Enabled = false; and
//     from the run's first frame when it goes on from a recording the record key began with her
//     off (its startState says "sadieOn": 0; told as "Sadie is off", as the toggle had her).
//   - A reload's card says whether the file was read: the views read it as the plugin did.
//   - A start of the script after the run's first ("by Quillith" again) is a restart: a story
//     load.
//   - A cut of the game's own speech is a stop call the plugin made of the character's ambient or
//     scripted speech while the world had it playing: the stop that opens each of her own lines,
//     whatever the settings, and those of a fight and of the quiet window, which it makes only
//     while QuietGameVoice lets it quiet the game's speech.
//   - A line goes unsaid for a setting when the plugin answered (its trace says so) while the
//     answer's kind is switched off in [Voice], or while Sadie is off: by the toggle, or by
//     [General] Enabled = false at a start of the script or a reload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/settings.h"
#include "sim/replay/recording_reader.h"
#include "sim/scenario/scenario.h"
#include "sim/world/world.h"

namespace sim {

// The settings the run's Brimmaloch.ini text gives, as the plugin reads them at its start.
Settings RunSettings(const std::string& iniText);
// The settings in force when a recording started, as the recording keeps them.
Settings RecordedSettings(const RecordingStartInfo& start);

// Why she said nothing while the settings' Enabled = false had her off.
constexpr const char* kOffByEnabled = "[General] Enabled = false";

// The plugin's doings in one frame.
struct PluginFrame {
    bool sadieOff = false;  // she was off in the frame: it asked nothing for her
    // "toggle key: Sadie off", "recording stopped, see Brimmaloch.log", in the order shown.
    std::vector<std::string> keyAnswers;
    bool restarted = false;        // the script started again in the frame, as on a story load
    std::vector<SpeechStop> cuts;  // the game's own speech stopped while it played
    bool quietGameVoice = true;    // the settings in force let it quiet the game's speech
    // Why a line went unsaid: "Sadie is off" (by the toggle, or as the record key found her),
    // "[General] Enabled = false", "[Voice] Greetings = false".
    std::vector<std::string> unsaidBecause;
};

// Follows a run frame by frame, every frame in order, whichever frames are shown.
class PluginReading {
public:
    explicit PluginReading(const Settings& settings = Settings{});

    // Frame `number`, after it ran and before the world's log is cleared.
    PluginFrame Follow(const Scenario& scenario, const World& world, int number);

private:
    // A read of the settings at this frame (a start of the script, a reload) found the file as the
    // game's folder holds it now, when the scenario says what it holds.
    void ReadAgain(const World& world);
    // The plugin's keys the frame's keyboard messages pressed, its own and its key presses by
    // name, with the modifiers held as the messages say (kept from frame to frame).
    std::vector<HotKey> KeysPressed(const ScenarioFrame* frame, uint32_t now);

    Settings settings_;
    bool sadieOn_;
    bool offByEnabled_;      // off by the settings' Enabled = false, not by the toggle
    bool started_ = false;   // the script has started in the run
    bool followed_ = false;  // a frame has been followed
    // Whether the character's ambient and scripted speech played after the frame before.
    bool ambientPlaying_ = false;
    bool scriptedPlaying_ = false;
    uint32_t ctrlSeen_ = 0;  // the tick of Ctrl's last down message, 0 while up
    uint32_t shiftSeen_ = 0;
};

}  // namespace sim
