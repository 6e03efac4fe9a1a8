// Shared set-up for the tests of the social reactions, the lock-on prompts and the player's own
// voice: a simulated game past its start-up frame, builders for the native calls and trace lines
// the game should see, and lines by which a played category list can be recognised.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "game/social_events.h"
#include "sim/host/simulator.h"
#include "tests/expected_calls.h"
#include "tests/forced_draws.h"
#include "tests/natives_answered.h"

namespace social {

using Lines = std::vector<std::string>;

using expected::HashCall;
using expected::HashHex;
using expected::QuietSlot;
using expected::SlotAsks;

// One control test: the name hashed, then the press asked about.
inline Lines ControlTest(const std::string& control, int32_t result) {
    return {HashCall(control),
            "ControlPressedThisFrame(0, hash(\"" + control + "\")) -> " + std::to_string(result)};
}

// The roster test of one camp member: the model name hashed, then the ped tested against it.
inline Lines ModelTest(int32_t ped, const std::string& model, int32_t result) {
    return {HashCall(model), "IsPedModel(" + std::to_string(ped) + ", hash(\"" + model +
                                 "\")) -> " + std::to_string(result)};
}

inline void Append(Lines& to, const Lines& more) {
    to.insert(to.end(), more.begin(), more.end());
}

inline Lines Join(std::initializer_list<Lines> parts) {
    Lines joined;
    for (const Lines& part : parts) {
        Append(joined, part);
    }
    return joined;
}

inline const CategoryList& ListNamed(const std::string& name) {
    for (const NamedCategoryList& named : categoryLists) {
        if (name == named.name) {
            return *named.lines;
        }
    }
    ADD_FAILURE() << "no category list named " << name;
    static const CategoryList none;
    return none;
}

// One line of one category list, with the draws that make the playback choose it. The line (name,
// voice and variation) stands in no other list, so hearing it proves which list was played.
struct LinePick {
    std::string list;
    uint32_t listSize = 0;
    uint32_t entry = 0;
    uint32_t variationCount = 0;
    uint32_t variationIndex = 0;
    std::string line;
    std::string voice;
    int32_t variation = 0;

    // The entry draw, then the variation draw.
    std::vector<sim::ForcedDraw> Draws() const {
        return {{listSize, entry}, {variationCount, variationIndex}};
    }

    Lines Trace() const { return expected::PlaybackTrace(entry, line, voice, variation); }

    // The calls of the playback: the stop of the player's speech, then the line to `listener`.
    Lines Calls(int32_t listener) const {
        return expected::PlaybackCalls(1, line, voice, variation, listener);
    }

    // The calls, draws and trace lines of the playback interleaved, as in SocialGame::LogOfFrame:
    // the entry draw is traced, the variation draw is not.
    Lines Log(int32_t listener) const {
        const Lines calls = Calls(listener);
        const Lines trace = Trace();
        Lines log = {
            calls[0], calls[1], expected::DrawLogLine(expected::DrawWords(listSize, entry, true)),
            expected::TraceLogLine(trace[0]),
            expected::DrawLogLine(expected::DrawWords(variationCount, variationIndex, true))};
        for (size_t index = 1; index < trace.size(); ++index) {
            log.push_back(expected::TraceLogLine(trace[index]));
        }
        log.insert(log.end(), calls.begin() + 2, calls.end());
        return log;
    }
};

inline bool ListHolds(const CategoryList& list, const VoiceLineEntry& entry, int32_t variation) {
    for (const VoiceLineEntry& other : list) {
        if (other.VoiceLine == entry.VoiceLine && other.VoiceName == entry.VoiceName) {
            for (int32_t number : other.Variations) {
                if (number == variation) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The first line of `listName` that no other list holds. The catalogue must be built.
inline LinePick DistinctLine(const std::string& listName) {
    const CategoryList& list = ListNamed(listName);
    for (size_t entry = 0; entry < list.size(); ++entry) {
        const VoiceLineEntry& candidate = list[entry];
        for (size_t index = 0; index < candidate.Variations.size(); ++index) {
            const int32_t variation = candidate.Variations[index];
            bool elsewhere = false;
            for (const NamedCategoryList& other : categoryLists) {
                if (listName != other.name && ListHolds(*other.lines, candidate, variation)) {
                    elsewhere = true;
                    break;
                }
            }
            if (!elsewhere) {
                LinePick pick;
                pick.list = listName;
                pick.listSize = static_cast<uint32_t>(list.size());
                pick.entry = static_cast<uint32_t>(entry);
                pick.variationCount = static_cast<uint32_t>(candidate.Variations.size());
                pick.variationIndex = static_cast<uint32_t>(index);
                pick.line = candidate.VoiceLine;
                pick.voice = candidate.VoiceName;
                pick.variation = variation;
                return pick;
            }
        }
    }
    ADD_FAILURE() << "every line of " << listName << " stands in another list too";
    return LinePick{};
}

// Answers every native as `inner` does, then lets `adjust` change chosen answers: for answers the
// world itself never gives, such as a 2 where the plugin must see exactly 1. The game's state is
// then `inner.state`.
inline testing_game::NativesAnswered::Answer Delegate(
    sim::World& inner, std::function<void(const sim::NativeCall&, uint64_t&)> adjust) {
    return [&inner, adjust](const sim::NativeCall& call) {
        sim::NativeCall asked = call;
        asked.frame = inner.frame;
        asked.result = sim::AnswerFromWorld(inner, asked);
        inner.KeepCall(asked, true);
        uint64_t result = asked.result;
        adjust(call, result);
        return result;
    };
}

// The calls of one frame, cut where the frame's steps begin.
struct FrameCalls {
    Lines sample;              // the player sample and the riding step
    std::vector<Lines> slots;  // the social pass, slot by slot
    Lines voiceAndLockOn;      // from the voice step to the end of the frame
};

inline FrameCalls SplitFrame(const Lines& calls) {
    // Every slot's asks begin with the first kind of the ask order.
    const std::string firstKind = ", " + std::to_string(expected::kAskOrder[0]) + ", 1) -> ";
    const auto startsSlot = [&firstKind](const std::string& call) {
        return call.rfind("HasSocialEvent(", 0) == 0 && call.find(firstKind) != std::string::npos;
    };
    // Only the voice step asks these; no social answer does.
    const auto endsPass = [](const std::string& call) {
        return call.rfind("IsAmbientSpeechPlaying(", 0) == 0 ||
               call.rfind("IsPedInCombat(", 0) == 0;
    };
    FrameCalls split;
    size_t index = 0;
    while (index < calls.size() && !startsSlot(calls[index])) {
        split.sample.push_back(calls[index++]);
    }
    while (index < calls.size() && startsSlot(calls[index])) {
        Lines slot{calls[index++]};
        while (index < calls.size() && !startsSlot(calls[index]) && !endsPass(calls[index])) {
            slot.push_back(calls[index++]);
        }
        split.slots.push_back(slot);
    }
    while (index < calls.size()) {
        split.voiceAndLockOn.push_back(calls[index++]);
    }
    return split;
}

// A simulated game past its start-up frame (the catalogue is built), with helpers for peds,
// events and controls.
class SocialGame : public ::testing::Test {
protected:
    void SetUp() override { game.RunFrame(); }
    void TearDown() override { ExpectForcedDrawsUsed(game.world); }

    int Frame() {
        game.RunFrame();
        return game.world.frame;
    }

    sim::WorldState& State() { return game.world.state; }

    sim::Ped& AddPed(int32_t handle, const std::string& model = "A_M_M_valfarmer_01") {
        sim::Ped& ped = game.world.state.peds[handle];
        ped.handle = handle;
        ped.model = model;
        return ped;
    }

    void Near(std::initializer_list<int32_t> handles) { game.world.state.nearby = handles; }

    void Report(int32_t ped, std::initializer_list<SocialEventKind> kinds) {
        game.world.state.events[ped].insert(kinds.begin(), kinds.end());
    }

    void Press(const std::string& control) { game.world.state.controlsPressed.insert(control); }

    void Draws(const std::vector<sim::ForcedDraw>& draws) { game.world.ForceDraws(draws); }

    // The line of `listName` that the next playback will choose.
    LinePick Expect(const std::string& listName) {
        LinePick pick = DistinctLine(listName);
        game.world.ForceDraws(pick.Draws());
        return pick;
    }

    Lines Trace(int frame) const { return game.world.TraceOfFrame(frame); }
    FrameCalls Calls(int frame) const { return SplitFrame(game.world.CallsOfFrame(frame)); }

    // What the plugin's per-ped records hold, as the game learns it: a player greeting of `ped`
    // in a frame of its own is answered at the ped's greeting stage, and an insult at its
    // antagonize stage, and either answer traces how many records there are. The ped is brought
    // near for that frame alone; the lines are whatever the seed draws.
    struct RecordSeen {
        int64_t stage = -1;
        int64_t records = -1;
    };
    RecordSeen GreetingSeen(int32_t ped) { return Seen(ped, PlayerGreetedPed, "Greet Num"); }
    RecordSeen InsultSeen(int32_t ped) { return Seen(ped, InsultedByPlayer, "Antagonize Num"); }
    // How many records the plugin holds, seen through the greeting of a ped of no record.
    int64_t RecordCountSeen() {
        constexpr int32_t kProbe = 9999;
        AddPed(kProbe);
        return GreetingSeen(kProbe).records - 1;
    }

    // Calls, trace lines and host requests of one frame, interleaved as they happened.
    Lines LogOfFrame(int frame) const {
        Lines log;
        for (const sim::LogEntry& entry : game.world.Log()) {
            if (entry.frame != frame) {
                continue;
            }
            switch (entry.kind) {
                case sim::LogEntry::Kind::Call:
                    log.push_back(entry.text);
                    break;
                case sim::LogEntry::Kind::Trace:
                    log.push_back(expected::TraceLogLine(entry.text));
                    break;
                case sim::LogEntry::Kind::Host:
                    log.push_back(expected::HostLogLine(entry.text));
                    break;
                case sim::LogEntry::Kind::Draw:
                    log.push_back(expected::DrawLogLine(entry.text));
                    break;
            }
        }
        return log;
    }

    sim::Simulator game;

private:
    RecordSeen Seen(int32_t ped, SocialEventKind kind, const std::string& stageLabel) {
        const std::vector<int32_t> nearby = game.world.state.nearby;
        game.world.state.nearby = {ped};
        Report(ped, {kind});
        const int frame = Frame();
        game.world.state.nearby = nearby;
        RecordSeen seen;
        const std::string stage = stageLabel + " that Ran: ";
        const std::string records = "PedInfo Size: ";
        for (const std::string& line : Trace(frame)) {
            if (line.rfind(stage, 0) == 0) {
                seen.stage = std::stoll(line.substr(stage.size()));
            } else if (line.rfind(records, 0) == 0) {
                seen.records = std::stoll(line.substr(records.size()));
            }
        }
        return seen;
    }
};

}  // namespace social
