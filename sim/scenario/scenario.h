// Scenario files: a simulated game written down frame by frame, for modders and for tests. A
// scenario declares the peds of its world, then says what changes at given frames (the sticky
// "state", kept until a later frame changes it, and the "inputs" of that frame alone), and what
// the plugin must print or say. README.md, section "Scenario files", describes the format, and
// scenarios/scenario.schema.json describes it for editors. The reader and its field tables live
// in sim/scenario/.
//
// Loading, applying to a World and checking need nothing but the standard library and
// nlohmann-json: the Windows stand-in host plays scenarios with the same code.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/record/recording_start.h"
#include "plugin/key_names.h"
#include "sim/scenario/scenario_seed.h"
#include "sim/world/world.h"

namespace sim {

// A scenario file that cannot be played. The message names the file, the line and the field:
// "ride.json:12: frames[3].inputs.pressed[0]: unknown control "INPUT_HORSE_SPRIN"".
struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The largest bound of a forced draw: the plugin draws among a line's variations.
constexpr uint32_t kScenarioMaxDrawBound = 1000;

// The shortest and the longest frame step a scenario may give: 0.1 ms and a minute.
constexpr int64_t kScenarioMinStepNanos = 100000;
constexpr int64_t kScenarioMaxStepNanos = 60LL * 1000000000LL;
// A scenario's clock through the frames that give a "time": it reads kWorldClockStartNanos in
// frame 1 unless frame 1 gives its own time, and goes on by the frame step from the last time
// given. A monotonic clock never goes back, nor stands still from one frame to the next.
class ScenarioClock {
public:
    explicit ScenarioClock(int64_t stepNanos) : stepNanos_(stepNanos) {}
    // The clock in the frame before `frame`.
    int64_t Before(int frame) const {
        return clock_ + static_cast<int64_t>(frame - 1 - clockFrame_) * stepNanos_;
    }
    // Whether `frame` may give the time `nanos`: frame 1 any, a later frame one past the frame
    // before.
    bool Rises(int frame, int64_t nanos) const { return frame <= 1 || nanos > Before(frame); }
    // `frame` gives the time `nanos`.
    void Give(int frame, int64_t nanos) {
        clock_ = nanos;
        clockFrame_ = frame;
    }

private:
    int64_t stepNanos_;
    int64_t clock_ = kWorldClockStartNanos;
    int clockFrame_ = 1;
};

// Larger files are refused unread.
constexpr uint64_t kScenarioMaxBytes = 16ULL * 1024 * 1024;

// A seed from the machine's entropy for a run whose file fixes none, up to kScenarioSeedMax so
// that the run can be replayed.
uint64_t FreshScenarioSeed();

// A keyboard message the host delivers to the plugin's handler during a frame.
struct KeyMessage {
    uint32_t key = 0;
    int32_t withAlt = 0;
    int32_t wasDownBefore = 0;
    int32_t isUpNow = 0;
    // The message never reaches the plugin (the game was in the background).
    bool lost = false;
};

// Changes to one ped; fields not given keep their value (a new ped starts from sim::Ped's
// defaults). Which fields a scenario may give, and how each is read, applied and told, is the ped
// rows of the field table (sim/world/world_fields.h).
struct PedChange {
    int32_t handle = 0;
    Ped values;          // the given fields' values; the others are left at sim::Ped's defaults
    uint32_t given = 0;  // one bit per row of the ped field table

    // The name or model this change gives the ped, or nullptr.
    const std::string* GivenName() const;
    const std::string* GivenModel() const;
};

// What a scenario says about one frame.
struct ScenarioFrame {
    int number = 0;
    int fileLine = 0;
    std::string note;
    // The monotonic clock's reading in this frame, in nanoseconds; later frames without one go on
    // from it by the frame step. Real frames are not evenly spaced.
    std::optional<int64_t> clockNanos;
    // The host starts the script again from the top at this frame's start, as the game does
    // when it re-creates its script threads on a story load.
    bool restart = false;

    // Sticky: applied at the start of this frame, kept until a later frame changes them.
    // The player's handles, riding, the mount, its speed, a fight, speech playing, the clock, the
    // nearby peds, the two targets and the held controls (sim/world/world_fields.h). The game
    // starts (true) or ends the player's own ambient speech; the plugin's stop calls end the
    // speech too. The held controls are the whole set.
    WorldFields values;  // the given fields' values; the others are left at their first values
    uint32_t given = 0;  // one bit per row of kWorldRows
    bool Gives(const WorldRow& row) const { return (given & WorldRowBit(row)) != 0; }
    template <class T>
    bool Gives(T WorldFields::*member) const {
        const WorldRow* row = WorldRowOf(member);
        return row != nullptr && Gives(*row);
    }
    std::vector<PedChange> peds;
    // What Brimmaloch.ini holds from this frame on: what a reload or a restart reads.
    std::optional<SettingsFile> settings;

    // This frame only.
    std::vector<std::string> pressed;
    std::vector<std::string> released;  // also taken out of the held set, as the game does
    // Released and held again within the frame: released this frame, and held from it on.
    std::vector<std::string> releasedAndHeld;
    // The player's speech, by its row's key, that the plugin's stop in this frame leaves playing.
    std::map<std::string, AfterStop> playsOnAfterStop;
    std::map<int32_t, std::vector<int32_t>> events;
    std::vector<KeyMessage> keys;
    // Keys pressed by their names in Brimmaloch.ini ("F9", "Ctrl+R"): each goes down and up
    // with its modifiers, after `keys`.
    std::vector<std::string> keyPresses;
    std::vector<ForcedDraw> draws;

    bool HasInputs() const {
        return !pressed.empty() || !released.empty() || !releasedAndHeld.empty() ||
               !playsOnAfterStop.empty() || !events.empty() || !keys.empty() || !keyPresses.empty();
    }
};

// What must come out: the trace lines or the spoken lines of a frame or a range of frames, in
// order and complete, or that nothing is said there.
struct Expectation {
    int fileLine = 0;
    int firstFrame = 0;
    int lastFrame = 0;
    std::optional<std::vector<std::string>> trace;
    // Read from "LINE #variation VOICE[ to LISTENER]"; the frame and the speaker are not compared.
    std::optional<std::vector<SpokenLine>> spoken;
};

struct Scenario {
    std::string file;  // as named on loading, for messages
    std::string name;
    std::string description;
    std::optional<uint64_t> seed;
    int64_t stepNanos = 16666667;
    NearbyLayout nearbyLayout = NearbyLayout::Slots32;
    std::vector<PedChange> peds;             // declared before frame 1
    std::map<int32_t, std::string> objects;  // entities that are not peds, by handle: their names
    // Brimmaloch.ini at the start, as the plugin's first read finds it; none: the command's
    // (--ini, or no file).
    std::optional<SettingsFile> settings;
    // The plugin's state from before, as a recording begun in the middle of a game starts with it
    // (its plugin version and settings unused): the last target, the per-ped records, and, begun
    // by the record key, the frame loop's variables. None: the plugin starts afresh.
    std::optional<recording::StartRecord> startState;
    std::vector<ScenarioFrame> frames;      // in frame order
    std::vector<Expectation> expectations;  // in file order
    int lastFrame = 1;                      // the run covers frames 1 to lastFrame
    // What is probably a mistake but can be played: "camp.json:12: frames[3].inputs.events.Dutch:
    // ...". The command prints them on standard error.
    std::vector<std::string> warnings;

    const ScenarioFrame* FrameEntry(int number) const;
    // "Dutch (CS_dutch)", "ped 104", "the horse (entity 900)".
    std::string Describe(int32_t handle) const;
    // The name given to a handle, or its number.
    std::string ShortName(int32_t handle) const;
};

// Reads and checks a scenario; throws ScenarioError. `fileName` is used in messages only.
Scenario ParseScenario(std::string_view text, const std::string& fileName);
// Refuses a missing or unresolvable path, a directory, an empty or over-large file before parsing.
Scenario LoadScenarioFile(const std::string& path);

// Before frame 1: the frame step, the nearby layout and the declared peds.
void ApplyScenarioStart(const Scenario& scenario, World& world);
// Before the world's next frame (world.frame + 1): that frame's state and inputs. Returns the
// keyboard messages to deliver in it, those of its key presses by name after its own. A whole
// run is played by PlayRun (sim/run/scenario_run.h), which also restarts the script where a frame
// says.
std::vector<KeyMessage> ApplyScenarioFrame(const Scenario& scenario, World& world);

// What the scenario makes happen in frame `number`, in the transcript's words ("" when nothing).
std::string DescribeHappenings(const Scenario& scenario, int number);

// The spoken line as expectations and the transcript write it.
std::string DescribeSpoken(const Scenario& scenario, const SpokenLine& spoken);

// The keyboard messages of a key pressed by its name ("Ctrl+F9"): the modifiers down, the key
// down and up, the modifiers up. Nothing for a name that names no key, or for no key.
std::vector<KeyMessage> KeyPressMessages(const std::string& name);
std::vector<KeyMessage> KeyPressMessages(const HotKey& key);

// The scenario as a scenario file (JSON) that reads back to the same scenario: what `import -o`
// writes.
std::string ScenarioJson(const Scenario& scenario);

// The names the format knows.
const std::vector<std::string>& KnownControlNames();
// One social event kind as the simulator speaks of it: the transcript's words for it and the
// timeline's short label. Its name in scenario files is the game's (game/social_events.h).
struct SocialEventWords {
    int32_t kind;
    const char* transcript;  // "was greeted"
    const char* label;       // "greeted"
};
// The kind's words, or nullptr for a kind the plugin never asks about.
const SocialEventWords* FindSocialEvent(int32_t kind);
// The names of the social event kinds, in the order messages list them.
std::vector<std::string> SocialEventNames();
// Event kind by name (PedGreetedPlayer ...), or nullopt.
std::optional<int32_t> SocialEventByName(const std::string& name);
std::string SocialEventName(int32_t kind);

}  // namespace sim
