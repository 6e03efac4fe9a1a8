// A hostile game: answers every native the plugin calls with arbitrary values, frame after frame.
//
// The game is free to answer with anything: negative, zero and huge handles, clock hours and
// minutes out of range, speeds that are NaN, infinite or negative, every social event at once for
// a full block of peds, a new target in every frame, a target query that reports a target and
// leaves the slot alone, a nearby-peds block in either of the game's layouts or not written at
// all. The plugin lives in the game's process, so no answer may crash it, corrupt its memory,
// throw out of its script or make it grow without bound.
//
// Like the game, the hostile world also reads every text and block the plugin hands over (the
// speech request, the title card, every name), so that a sanitizer sees a short or dangling one.
//
// Handles come from a small fixed pool (with the extreme values in it), so that the plugin's
// per-ped records stay few and their linear lookup cheap however long the run. The hostile world
// allocates nothing while it answers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>

#include "game/native_list.h"
#include "sim/answers/game_answers.h"
#include "sim/world/world.h"

namespace sim {

// Where the hostile world's choices come from: a seeded generator for long runs, or a fuzzer's
// input bytes, which run out (every choice is then 0, a quiet game).
class HostileChoices {
public:
    explicit HostileChoices(uint64_t seed);
    HostileChoices(const uint8_t* data, std::size_t size);

    uint64_t Bits64();
    uint32_t Bits32();
    // A value from 0 to bound - 1 (0 when bound is 0).
    uint32_t Below(uint32_t bound);
    // True about once in `outOf` choices.
    bool OneIn(uint32_t outOf);
    bool Exhausted() const;

private:
    uint8_t NextByte();

    std::mt19937_64 generator_;
    const uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    bool fromBytes_ = false;
};

// What the hostile world did, for the checks and the report of a run.
struct HostileStats {
    int64_t frames = 0;
    int64_t calls = 0;
    int64_t maxCallsInFrame = 0;
    int64_t nearbyBlocksSlots32 = 0;
    int64_t nearbyBlocksGame64 = 0;
    int64_t nearbyBlocksLeftAlone = 0;
    int64_t framesAllEventsFullBlock = 0;  // 31 handles, and every event query answered nonzero
    int64_t eventsReported = 0;
    // Event queries for another ped than the slot's, or before a slot's first query: the order
    // in which the plugin asks differs from the game's, and the record check is void.
    int64_t eventQueriesOutOfOrder = 0;
    int64_t targetsReportedSlotUnwritten = 0;
    int64_t targetsReportedSlotWritten = 0;
    int64_t clockAnswersOutOfRange = 0;
    int64_t speedsNotFinite = 0;
    int64_t speedsNegative = 0;
    int64_t speechRequests = 0;
    // More distinct handles met than the table can hold: the record check is then void.
    bool handleTableOverflow = false;
};

// What of the game's own ways the hostile world keeps, for runs whose recordings are imported as
// scenarios: each alone still leaves every other answer arbitrary.
struct HostileOptions {
    // As the game reports them: a ped's entity handle is its own handle (the ped of an entity is
    // the entity, and every entity handed out is a ped), a nearby-peds block holds each ped in one
    // slot only, no event is reported of an empty slot's handle 0, and a target query that
    // reports a target writes the target's ped.
    bool gameHandles = false;
    // Unlike the game, with its handles: events are reported of an empty slot's handle 0 too, and
    // what the plugin then asks of handle 0 is answered anyhow. A scenario has no ped 0, so an
    // import must name what it cannot hold of it.
    bool eventsOfEmptySlots = false;
    // As the game answers: the hash of a name is the game's hash of it.
    bool gameNames = false;
    // As a frame of the game stands still: the same question about the same ped (or control, or
    // event) is answered alike until the next frame.
    bool steadyFrames = false;
};

// The game's part of the answers; the process and the plugin's files stay those of the answers
// it is put over (HostCore::PutAnswersOver, which also stops the world's call log: long runs).
class HostileWorld : public AnswersOver {
public:
    explicit HostileWorld(HostileChoices& choices, HostileOptions options = {});
    HostileWorld(const HostileWorld&) = delete;
    HostileWorld& operator=(const HostileWorld&) = delete;

    uint64_t AnswerNative(World& world, NativeCall& call) override;
    // Arbitrary answers teach the log nothing.
    bool AnswersTeachTheLog() const override { return false; }
    uint64_t Answer(const NativeCall& call);

    const HostileStats& Stats() const { return stats_; }

    // The handles the plugin must hold a per-ped record for, as the game saw it: every ped for
    // which a ped-greeted-player event was reported, and every ped whose answered event (the last
    // one asked for its slot, when reported) was a player greeting or an insult. Other events
    // create no record. Complete once the frame's social pass is over.
    std::size_t ExpectedRecordCount() const;
    bool ExpectsRecordFor(int32_t handle) const;

    // The fixed pool most hostile handles are drawn from.
    static constexpr std::size_t kPoolSize = 40;
    static const std::array<int32_t, kPoolSize>& HandlePool();
    // Now and then a newcomer joins, one every so many frames, so that first meetings (and the
    // clock questions that only they ask) go on happening: after n frames, at most kPoolSize +
    // n / kFramesPerNewcomer + 1 distinct handles have been met.
    static constexpr int kFramesPerNewcomer = 500;
    static constexpr int32_t kFirstNewcomer = 5000000;

private:
    // How the game behaves for a whole frame; chosen at the frame's first call.
    struct FrameMood {
        enum class Nearby { Slots32, Game64, LeftAlone } nearby = Nearby::Slots32;
        enum class Fill { Full, Mixed, OneHandle, Empty } fill = Fill::Full;
        enum class Events { All, Some, None } events = Events::None;
        uint32_t eventOneIn = 1;  // for Some: each query is reported about once in this many
        int32_t oneHandle = 0;
        bool writesHeader = false;
    };

    struct MetHandle {
        int32_t handle = 0;
        bool expectsRecord = false;
    };

    // The answer in the result slot as the game leaves it: the high half of a 32-bit result
    // dirty, with whatever the slot held before.
    uint64_t LeaveHighHalf(const NativeCall& call, uint64_t answer) const;
    void BeginFrame(int frame);
    int32_t PoolHandle();
    uint64_t AnyResult();
    uint64_t Nonzero();
    uint64_t Flag();
    uint64_t Clock(int32_t inRange);
    uint64_t Speed();
    uint64_t SocialEvent(const NativeCall& call);
    void SettleSlot();
    uint64_t Target(const NativeCall& call);
    void FillNearby(uint64_t blockAddress);
    MetHandle* Meet(int32_t handle);
    void ReadText(uint64_t address);
    void ReadBlock(uint64_t address, std::size_t bytes);
    void ReadSpeechRequest(uint64_t address);

    // An answer kept for the rest of the frame (steadyFrames), by the native and its arguments.
    struct Kept {
        int frame = -1;
        uint64_t hash = 0;
        std::array<int32_t, 3> args{};
        uint64_t answer = 0;
    };

    uint64_t Draw(const NativeCall& call, std::optional<NativeId> id);
    uint64_t Keep(const NativeCall& call, uint64_t answer);

    HostileChoices& choices_;
    HostileOptions options_;
    std::array<Kept, 2048> kept_{};
    HostileStats stats_;
    FrameMood mood_;
    int currentFrame_ = -1;
    int64_t callsThisFrame_ = 0;
    // The slot whose events are being asked: its ped, and the last event asked for it.
    bool slotOpen_ = false;
    int32_t slotPed_ = 0;
    int32_t lastKind_ = 0;
    bool lastReported_ = false;
    std::array<MetHandle, 1024> met_{};
    std::size_t metCount_ = 0;
    // What the "game" read from the plugin's texts and blocks, so that the reads are not dropped.
    uint64_t readSum_ = 0;
};

}  // namespace sim
