// The simulated game: the world's state, from which the scenario world answers every native the
// plugin calls (sim/answers/scenario_answers.h), and the log of every call, with its decoded
// arguments and result, and every trace line, in order. Who answers a call is the host's choice
// (sim/answers/game_answers.h): the scenario world, a hostile one or a recording; the log keeps
// the call all the same.
//
// The world also holds what the process would: the monotonic clock (advanced one step per frame)
// and the random device (a seeded generator, so that a run is reproducible, with draws that a
// test can force). It knows nothing of how the script is run: the Linux simulator drives it on a
// ucontext fibre (simulator.h), the stand-in host DLL on a Windows fibre.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/platform.h"
#include "sim/world/call_decoding.h"
#include "sim/world/log_line.h"
#include "sim/world/nearby_block.h"
#include "sim/world/ped_fields.h"
#include "sim/world/world_fields.h"

namespace sim {

// Brimmaloch.ini beside the plugin, as a read of it finds it: its text, or why it gives none.
struct SettingsFile {
    SettingsFileRead read = SettingsFileRead::Read;
    std::string text;
    bool operator==(const SettingsFile& other) const {
        return read == other.read && text == other.text;
    }
    bool operator!=(const SettingsFile& other) const { return !(*this == other); }
};

// How long the player's speech goes on after the plugin stops it: to the frame's end, or until
// the scenario's state ends it.
enum class AfterStop : uint8_t { Frame, Scenario };

struct WorldState : WorldFields {
    // Peds the world knows by handle, and entities that are not peds.
    std::map<int32_t, Ped> peds;
    std::set<int32_t> objects;
    // How the nearby peds (in slot order; 0 is an empty slot) are written into the game's block.
    NearbyLayout nearbyLayout = NearbyLayout::Slots32;
    // The voice the game uses for the player ped's own ambient speech, as last set.
    std::string playerVoice;
    // Controls by name, for the current frame only (the held ones persist).
    std::set<std::string> controlsPressed;
    std::set<std::string> controlsReleased;
    // Social events reported this frame: ped handle -> event kinds.
    std::map<int32_t, std::set<int32_t>> events;
    // The player's speech that goes on playing after the plugin's stop in this frame, by its
    // row's key (a stop that takes effect later, as the game's may); and the speech such a stop
    // ends when the frame ends.
    std::map<std::string, AfterStop> playsOnAfterStop;
    std::set<std::string> endsWithFrame;
    // Brimmaloch.ini's text as the game's folder holds it: a scenario's own, or the text the
    // simulator was given; none: the file at the game folder's path (--ini), or no file.
    std::optional<SettingsFile> settingsFile;
};

// A draw that the next read of the random device must produce: a fresh mt19937 seeded with the
// value read gives `value` from a uniform distribution over 0 to bound - 1. The plugin's draw
// must be below the same bound, or the forced value would pick another line than intended.
struct ForcedDraw {
    uint32_t bound = 1;
    uint32_t value = 0;
    // Where a scenario gave it (0: not from a file), for messages.
    int frame = 0;
    int fileLine = 0;
};

// One random draw of the plugin, as the world answered it.
struct Draw {
    int frame = 0;
    uint32_t bound = 1;
    uint32_t result = 0;
    bool forced = false;
};

// A title card the plugin showed: the line under "Brimmaloch" ("Sadie off", "by Quillith").
struct ShownCard {
    int frame = 0;
    std::string text;
};

// A stop of the player's ambient or scripted speech. The plugin also stops the scripted speech
// right before each of her own lines, to start it clean: that stop opens the line.
struct SpeechStop {
    int frame = 0;
    bool scripted = false;
    bool opensLine = false;  // the next of the frame's stops and lines is a line
};

// A draw as the log and the transcript tell it: "below 4 -> 1 (forced)".
std::string DescribeDraw(const Draw& draw);

// A forced draw that met a plugin draw below another bound, or whose value is not below its own
// bound: the draw was answered from the seed instead.
struct DrawMismatch {
    int frame = 0;
    uint32_t pluginBound = 0;
    ForcedDraw forced;
};

// The monotonic clock's reading in the first frame: 1000 s, a machine that has been up a while
// (the plugin's "never" time points lie far in the past).
constexpr int64_t kWorldClockStartNanos = 1000LL * 1000000000LL;

class World {
public:
    explicit World(uint64_t seed = 1);

    WorldState state;
    // Nanoseconds per frame, and the monotonic clock's reading in the first frame.
    int64_t stepNanos = 16666667;
    int64_t clockNanos = kWorldClockStartNanos;
    // The clock's reading in the next frame, instead of one step on (a scenario's frame time).
    std::optional<int64_t> nextClockNanos;
    int frame = 0;
    bool recordCalls = true;
    // Draws are recorded (Draws(), and the log) unless a long run that never clears the log
    // turns this off.
    bool recordDraws = true;

    // The controls the plugin asked about in the frame and was told were just pressed: what the
    // plugin saw, kept until the next frame begins.
    std::set<std::string> pressedSeen;

    // Frame boundaries, called by whoever drives the script.
    void BeginFrame();
    void EndFrame();

    // A native call as the game answered it (its result set): kept in the log. `learn`: the
    // answer is a game's, whose text handles and name hashes the log may show by their text, and
    // whose speech requests are lines spoken.
    void KeepCall(NativeCall& call, bool learn);
    // The handle of the next text the game makes for the plugin (MakeVarString).
    uint64_t NextVarString() { return nextVarString_++; }

    // The process around the plugin.
    int64_t ReadClock() const { return clockNanos; }
    // The random device, read for a draw below `drawBound` (the plugin's platform passes it), or
    // with no bound known (msvcrt's rand_s under the Windows stand-in host): such a read uses the
    // next forced draw unchecked and is not recorded as a draw.
    uint32_t ReadEntropy(std::optional<uint32_t> drawBound = std::nullopt);
    // Safe from any thread: keyboard messages may arrive on another one.
    uint32_t ReadTickCount() const { return tickCount_.load(std::memory_order_relaxed); }
    void ForceDraws(const std::vector<ForcedDraw>& draws);
    // A draw the random device answered from elsewhere (a recording's value), kept in the log.
    void NoteDraw(uint32_t bound, uint32_t seed, bool forced);
    // Forced draws that met a draw below another bound, over the whole run (ClearLog keeps them).
    const std::vector<DrawMismatch>& DrawMismatches() const { return drawMismatches_; }
    // Forced draws not used yet, first the next one.
    const std::deque<ForcedDraw>& UnusedDraws() const { return forcedDraws_; }

    void RecordTraceLine(const std::string& line);
    void RecordHost(const std::string& request);

    const std::vector<NativeCall>& Calls() const { return calls_; }
    const std::vector<SpokenLine>& Spoken() const { return spoken_; }
    const std::vector<LogEntry>& Log() const { return log_; }
    const std::vector<Draw>& Draws() const { return draws_; }
    // Kept whether or not calls are recorded: what the transcript and the timeline tell.
    const std::vector<ShownCard>& Cards() const { return cards_; }
    const std::vector<SpeechStop>& SpeechStops() const { return stops_; }
    // The decoded calls, or the trace lines, of one frame.
    std::vector<std::string> CallsOfFrame(int frameNumber) const;
    std::vector<std::string> TraceOfFrame(int frameNumber) const;
    std::vector<std::string> AllTrace() const;
    void ClearLog();

private:
    void RecordSpeech(NativeCall& call);
    void NoteCardOrStop(const NativeCall& call);

    std::atomic<uint32_t> tickCount_{0};
    std::mt19937_64 entropy_;
    std::deque<ForcedDraw> forcedDraws_;
    CallDecoder decoder_;
    uint64_t nextVarString_ = 0x5000;
    std::vector<NativeCall> calls_;
    std::vector<SpokenLine> spoken_;
    std::vector<LogEntry> log_;
    std::vector<Draw> draws_;
    std::vector<ShownCard> cards_;
    std::vector<SpeechStop> stops_;
    bool stopAwaitsLine_ = false;  // the last stop came after the frame's last line
    std::vector<DrawMismatch> drawMismatches_;
};

}  // namespace sim
