/*
 * Keeps the simulated game's clock, random draws and log. BeginFrame sets the time that the
 * frame's reads see, and EndFrame drops what lasts one frame only. In between, KeepCall files each
 * answered call: the decoder learns from it first, then cards, stops and spoken lines are noted,
 * then its text joins the log. Draws, trace lines and host requests go into the same log, so its
 * order is the order of events. Forced draws wait in a queue, and each read of the random device
 * takes one.
 */
#include "sim/world/world.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "sim/world/joaat.h"
#include "sim/world/slot_values.h"
#include "speech/random.h"

namespace sim {

World::World(uint64_t seed) : entropy_(seed) {}

// Frame 1 runs at the starting clock unless a reading was given for it; with the default step,
// frame 2 comes 16666667 ns later. The tick count is the same clock in whole milliseconds, cut to
// 32 bits, so it wraps.
void World::BeginFrame() {
    ++frame;
    pressedSeen.clear();
    if (nextClockNanos) {
        clockNanos = *nextClockNanos;
        nextClockNanos.reset();
    } else if (frame > 1) {
        clockNanos += stepNanos;
    }
    tickCount_.store(static_cast<uint32_t>(clockNanos / 1000000), std::memory_order_relaxed);
}

// A speech flag due to end with the frame still reads as playing until here.
void World::EndFrame() {
    state.controlsPressed.clear();
    state.controlsReleased.clear();
    state.events.clear();
    for (const WorldRow& row : kWorldRows) {
        if (row.hasStop && state.endsWithFrame.count(row.key) != 0) {
            state.*row.number = 0;
        }
    }
    state.endsWithFrame.clear();
    state.playsOnAfterStop.clear();
}

void World::KeepCall(NativeCall& call, bool learn) {
    if (learn) {
        // The log shows the game's text handles and name hashes by their text. The title cards
        // and the stops of the player's speech are kept alongside, for the transcript and the
        // timeline.
        decoder_.Learn(call);
        NoteCardOrStop(call);
        if (call.hash == native_hash::PlayAmbientSpeech) {
            RecordSpeech(call);
        }
    }
    if (recordCalls) {
        // Decoded now, while the texts and blocks its arguments point to still hold what was
        // handed over.
        call.decoded = decoder_.Decode(call);
        log_.push_back(LogEntry{LogEntry::Kind::Call, frame, call.decoded});
        calls_.push_back(call);
    }
}

void World::RecordSpeech(NativeCall& call) {
    if (call.args[1] != 0) {
        spoken_.push_back(ReadSpeechBlock(frame, Low32(call.args[0]), call.args[1]));
        // The flag is set only after a stop is pushed, and ClearLog resets both, so back() has an
        // element here.
        if (stopAwaitsLine_ && stops_.back().frame == frame && stops_.back().scripted) {
            stops_.back().opensLine = true;
        }
        // Cleared whether or not the stop matched, so only the first line after a stop can mark
        // it.
        stopAwaitsLine_ = false;
    }
}

void World::NoteCardOrStop(const NativeCall& call) {
    // A hash outside the native list gives an empty optional, which equals none of the ids below.
    const std::optional<NativeId> id = NativeIdOf(call.hash);
    if (id == NativeId::StopAmbientSpeech || id == NativeId::StopScriptedSpeech) {
        stops_.push_back(SpeechStop{frame, id == NativeId::StopScriptedSpeech, false});
        stopAwaitsLine_ = true;
    } else if (id == NativeId::ShowTitleCard) {
        cards_.push_back(ShownCard{frame, decoder_.TitleCardLine(call)});
    }
}

namespace {

// The first seed that makes the draw give `value`.
uint32_t SeedGiving(uint32_t bound, uint32_t value) {
    for (uint32_t seed = 0;; ++seed) {
        if (DrawFromSeed(seed, bound) == value) {
            return seed;
        }
    }
}

}  // namespace

std::string DescribeDraw(const Draw& draw) {
    return "below " + std::to_string(draw.bound) + " -> " + std::to_string(draw.result) +
           (draw.forced ? " (forced)" : "");
}

void World::NoteDraw(uint32_t bound, uint32_t seed, bool forced) {
    if (!recordDraws) {
        return;
    }
    const Draw draw{frame, bound, DrawFromSeed(seed, bound), forced};
    draws_.push_back(draw);
    log_.push_back(LogEntry{LogEntry::Kind::Draw, frame, DescribeDraw(draw)});
}

uint32_t World::ReadEntropy(std::optional<uint32_t> drawBound) {
    std::optional<ForcedDraw> wanted;
    // The forced draw is used up even when it turns out not to fit, so one mismatch does not hold
    // back those behind it.
    if (!forcedDraws_.empty()) {
        wanted = forcedDraws_.front();
        forcedDraws_.pop_front();
    }
    // The remainder keeps the search finite: bound 4 with value 6 asks for 2, and bound 0 counts
    // as 1 with value 0.
    if (!drawBound) {
        // No bound to check against or to compute the result with: trust the file's bound.
        return wanted ? SeedGiving(std::max<uint32_t>(wanted->bound, 1),
                                   wanted->value % std::max<uint32_t>(wanted->bound, 1))
                      : static_cast<uint32_t>(entropy_());
    }
    const bool forced = wanted && wanted->bound == *drawBound && wanted->value < *drawBound;
    if (wanted && !forced) {
        drawMismatches_.push_back(DrawMismatch{frame, *drawBound, *wanted});
    }
    // A forced draw leaves the generator where it was, so the next unforced read gets the number
    // this one would have had.
    const uint32_t seed =
        forced ? SeedGiving(*drawBound, wanted->value) : static_cast<uint32_t>(entropy_());
    NoteDraw(*drawBound, seed, forced);
    return seed;
}

void World::ForceDraws(const std::vector<ForcedDraw>& draws) {
    forcedDraws_.insert(forcedDraws_.end(), draws.begin(), draws.end());
}

void World::RecordTraceLine(const std::string& line) {
    log_.push_back(LogEntry{LogEntry::Kind::Trace, frame, line});
}

void World::RecordHost(const std::string& request) {
    log_.push_back(LogEntry{LogEntry::Kind::Host, frame, request});
}

std::vector<std::string> World::CallsOfFrame(int frameNumber) const {
    std::vector<std::string> result;
    for (const NativeCall& call : calls_) {
        if (call.frame == frameNumber) {
            result.push_back(call.decoded);
        }
    }
    return result;
}

std::vector<std::string> World::TraceOfFrame(int frameNumber) const {
    std::vector<std::string> result;
    for (const LogEntry& entry : log_) {
        if (entry.kind == LogEntry::Kind::Trace && entry.frame == frameNumber) {
            result.push_back(entry.text);
        }
    }
    return result;
}

std::vector<std::string> World::AllTrace() const {
    std::vector<std::string> result;
    for (const LogEntry& entry : log_) {
        if (entry.kind == LogEntry::Kind::Trace) {
            result.push_back(entry.text);
        }
    }
    return result;
}

void World::ClearLog() {
    calls_.clear();
    spoken_.clear();
    log_.clear();
    draws_.clear();
    cards_.clear();
    stops_.clear();
    // Must go with stops_, or the next spoken line would look at the back of an empty list.
    stopAwaitsLine_ = false;
}

}  // namespace sim
