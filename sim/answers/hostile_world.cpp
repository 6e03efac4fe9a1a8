/*
 * Answers the plugin's native calls with drawn values, from plausible to absurd, and tracks the
 * peds whose reported events should leave a record. AnswerNative passes each call to Answer, which
 * starts a new frame when the frame number changes and draws the mood that steers its events and
 * nearby blocks; Draw then makes the value by the native's row or by a switch. With steady frames,
 * Keep repeats the answer to a question already asked. Choices come from a seeded generator or
 * from given bytes, so the same source, options and calls play the same run.
 */
#include "sim/answers/hostile_world.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>

#include "game/native_call.h"
#include "game/native_list.h"
#include "game/social_events.h"
#include "sim/world/joaat.h"
#include "sim/world/slot_values.h"
#include "sim/world/world_fields.h"

namespace sim {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Extremes, small values, the event kind numbers, and values around bit boundaries. Slot 0 is the
// empty handle.
// clang-format off
const std::array<int32_t, HostileWorld::kPoolSize> kHandlePool = {
    0, 1, 2, 3, 4, -1, -2, -31, -100,
    kMin, kMin + 1, kMax, kMax - 1,
    10, 29, 31, 32, 42, 52, 53, 54, 64,
    100, 255, 256, 1000, 4097, 65535, 65536, 123456, 7777777,
    0x00FFFFFF, 0x01000000, -65536, 0x40000000, -0x40000000, 0x12345678, 0x7FFF0000,
    static_cast<int32_t>(0x87654321U), static_cast<int32_t>(0x80008000U),
};
// clang-format on

// The natives Draw's switch answers; the others, their rows (the stop calls' too: any result).
constexpr NativeId kAnsweredBySwitch[] = {
    NativeId::PedFromEntity,           NativeId::HashOfName,
    NativeId::MakeVarString,           NativeId::ShowTitleCard,
    NativeId::PlayAmbientSpeech,       NativeId::SetAmbientVoiceName,
    NativeId::HasSocialEvent,          NativeId::IsEntityPed,
    NativeId::ControlPressedThisFrame, NativeId::ControlReleasedThisFrame,
    NativeId::DisabledControlHeld,     NativeId::DisabledControlPressedThisFrame,
    NativeId::PedCall77FF8D35,
};
// The list is kept by hand beside the switch: a native named here without a case of its own there
// still compiles and gets the default, any result.
static_assert(AnswersEveryNative(kAnsweredBySwitch),
              "each native is answered by a row or by Draw's switch");

}  // namespace

HostileChoices::HostileChoices(uint64_t seed) : generator_(seed) {}

// The bytes are not copied, so they must outlive this object.
HostileChoices::HostileChoices(const uint8_t* data, std::size_t size)
    : data_(data), size_(size), fromBytes_(true) {}

// Spent bytes read as zeros, so a short input still plays a whole run. Below then gives 0 and
// OneIn gives true for every choice.
uint8_t HostileChoices::NextByte() {
    if (position_ >= size_) {
        return 0;
    }
    return data_[position_++];
}

uint64_t HostileChoices::Bits64() {
    if (!fromBytes_) {
        return generator_();
    }
    // The first byte ends up highest: the bytes 01 02 with nothing after them give
    // 0x0102000000000000.
    uint64_t value = 0;
    for (int index = 0; index < 8; ++index) {
        value = (value << 8) | NextByte();
    }
    return value;
}

uint32_t HostileChoices::Bits32() {
    if (!fromBytes_) {
        // One draw of the generator serves here as well, its upper half dropped; from bytes this
        // takes four where Bits64 takes eight.
        return static_cast<uint32_t>(generator_());
    }
    uint32_t value = 0;
    for (int index = 0; index < 4; ++index) {
        value = (value << 8) | NextByte();
    }
    return value;
}

// A bound of 0 gives 0 without spending a choice, which also keeps the remainder from dividing by
// zero. From bytes, a bound of 16 and the byte 200 give 8, while a bound of 300 takes four bytes.
uint32_t HostileChoices::Below(uint32_t bound) {
    if (bound == 0) {
        return 0;
    }
    // One byte per choice for the fuzzer's small bounds keeps its inputs short and meaningful.
    if (fromBytes_ && bound <= 256) {
        return NextByte() % bound;
    }
    return Bits32() % bound;
}

bool HostileChoices::OneIn(uint32_t outOf) {
    return Below(outOf) == 0;
}

// A generator has no end, so a seeded source is not exhausted; a byte source of size zero is from
// the start.
bool HostileChoices::Exhausted() const {
    return fromBytes_ && position_ >= size_;
}

HostileWorld::HostileWorld(HostileChoices& choices, HostileOptions options)
    : choices_(choices), options_(options) {}

const std::array<int32_t, HostileWorld::kPoolSize>& HostileWorld::HandlePool() {
    return kHandlePool;
}

uint64_t HostileWorld::AnswerNative(World& /*world*/, NativeCall& call) {
    // Answer runs before LeaveHighHalf is entered, so the call count used there already includes
    // this call.
    return LeaveHighHalf(call, Answer(call));
}

// The stale half is picked by the number of calls so far and not drawn, so it spends no input
// byte. An answer to a native outside the list goes back unchanged.
uint64_t HostileWorld::LeaveHighHalf(const NativeCall& call, uint64_t answer) const {
    const std::optional<NativeId> id = NativeIdOf(call.hash);
    return id ? WithStaleHighHalf(*id, answer, StaleHalf(static_cast<uint64_t>(stats_.calls)))
              : answer;
}

// Sets up the state the frame's answers depend on, so it must run before the first Draw of the
// frame. The order of the draws is part of what a seed or an input means: moving one changes every
// run that follows from it. With spent bytes every draw is 0, which gives 32-bit slots, a full
// block and all events.
void HostileWorld::BeginFrame(int frame) {
    currentFrame_ = frame;
    ++stats_.frames;
    callsThisFrame_ = 0;
    // A slot does not last into the next frame. Its last event is settled now, and a later query
    // for the same ped counts as out of order unless the greeting is asked again first.
    SettleSlot();

    FrameMood mood;
    const uint32_t nearby = choices_.Below(8);
    // Of eight draws, four give 32-bit slots, three the 64-bit layout, and one leaves the block as
    // the caller had it.
    mood.nearby = nearby < 4   ? FrameMood::Nearby::Slots32
                  : nearby < 7 ? FrameMood::Nearby::Game64
                               : FrameMood::Nearby::LeftAlone;
    const uint32_t fill = choices_.Below(8);
    mood.fill = fill < 3   ? FrameMood::Fill::Full
                : fill < 5 ? FrameMood::Fill::Mixed
                : fill < 7 ? FrameMood::Fill::OneHandle
                           : FrameMood::Fill::Empty;
    // Every answer means line draws and playbacks; most frames are quieter than the worst.
    const uint32_t events = choices_.Below(32);
    // Of 32 draws, 0 reports every event, 1 to 11 report none, and the other 20 report some.
    mood.events = events == 0   ? FrameMood::Events::All
                  : events < 12 ? FrameMood::Events::None
                                : FrameMood::Events::Some;
    mood.eventOneIn = uint32_t{16} << (2 * choices_.Below(3));  // 16, 64 or 256
    // The whole pool is open here, the empty handle too, so a block of one handle can also come
    // out empty.
    mood.oneHandle = kHandlePool[choices_.Below(kPoolSize)];
    mood.writesHeader = choices_.OneIn(2);
    mood_ = mood;
    if (mood.events == FrameMood::Events::All && mood.fill == FrameMood::Fill::Full &&
        mood.nearby != FrameMood::Nearby::LeftAlone) {
        ++stats_.framesAllEventsFullBlock;
    }
}

// Now and then gives a handle that depends on the frame number, so that unfamiliar peds keep
// turning up in a long run. The division holds a newcomer for kFramesPerNewcomer frames before the
// next takes over; a negative frame counts as 0.
int32_t HostileWorld::PoolHandle() {
    if (choices_.OneIn(16)) {
        return kFirstNewcomer + (currentFrame_ < 0 ? 0 : currentFrame_) / kFramesPerNewcomer;
    }
    return kHandlePool[choices_.Below(kPoolSize)];
}

// Mixes values that differ by how they are read: 0xFFFFFFFF and all 64 bits set are both -1 in the
// low half, but not as 64-bit numbers.
uint64_t HostileWorld::AnyResult() {
    switch (choices_.Below(8)) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 2:
            return 0xFFFFFFFFU;
        case 3:
            return ~uint64_t{0};
        case 4:
            return uint64_t{1} << 32;  // nonzero, with a low half of zero
        case 5:
        case 6:
            return ArgSlot(PoolHandle());
        default:
            return choices_.Bits64();
    }
}

// The low half is nonzero in every case, not just the whole value, because SocialEvent judges a
// report by the low half.
uint64_t HostileWorld::Nonzero() {
    switch (choices_.Below(4)) {
        case 0:
        case 1:
            return 1;
        case 2:
            return 0xFFFFFFFFU;
        default: {
            const uint32_t low = choices_.Bits32();
            // A low half drawn as 0 becomes 2, which is true without being 1.
            return (uint64_t{choices_.Bits32()} << 32) | (low == 0 ? 2U : low);
        }
    }
}

// Of 16 draws, ten give 0 and four give 1, so that most questions get a normal answer; the last
// two test callers that expect exactly 0 or 1.
uint64_t HostileWorld::Flag() {
    const uint32_t pick = choices_.Below(16);
    if (pick < 10) {
        return 0;
    }
    if (pick < 14) {
        return 1;
    }
    return pick == 14 ? Nonzero() : AnyResult();
}

// Two answers in three lie from 0 to inRange - 1, so 24 gives 0 to 23. The range must be above
// zero, as it is cast to unsigned for the draw.
uint64_t HostileWorld::Clock(int32_t inRange) {
    if (!choices_.OneIn(3)) {
        return ArgSlot(static_cast<int32_t>(choices_.Below(static_cast<uint32_t>(inRange))));
    }
    ++stats_.clockAnswersOutOfRange;
    switch (choices_.Below(6)) {
        case 0:
            return ArgSlot(-1);
        case 1:
            // The first value past the end, such as 24 for a range of 24, catches a bound tested
            // one too far.
            return ArgSlot(inRange);
        case 2:
            return ArgSlot(kMin);
        case 3:
            return ArgSlot(kMax);
        case 4:
            return choices_.Bits32();
        default:
            return choices_.Bits64();
    }
}

uint64_t HostileWorld::Speed() {
    float speed = 0.0F;
    switch (choices_.Below(12)) {
        case 0:
            speed = std::numeric_limits<float>::quiet_NaN();
            break;
        case 1:
            speed = -std::numeric_limits<float>::quiet_NaN();
            break;
        case 2:
            speed = std::numeric_limits<float>::signaling_NaN();
            break;
        case 3:
            speed = std::numeric_limits<float>::infinity();
            break;
        case 4:
            speed = -std::numeric_limits<float>::infinity();
            break;
        case 5:
            speed = -25.0F;
            break;
        case 6:
            speed = std::numeric_limits<float>::max();
            break;
        case 7:
            speed = std::numeric_limits<float>::denorm_min();
            break;
        case 8:
            speed = 10.0F;
            break;
        case 9:
            // Raw bits leave here at once and are not sorted into the counts below.
            return choices_.Bits64();  // any bits, the high half too
        default:
            speed = 10.5F;  // fast enough to time a stop
            break;
    }
    // Finiteness is tested first: minus infinity counts as not finite and not as negative, and a
    // NaN would fail the comparison with zero anyway.
    if (!std::isfinite(speed)) {
        ++stats_.speedsNotFinite;
    } else if (speed < 0.0F) {
        ++stats_.speedsNegative;
    }
    return FloatSlot(speed);
}

// Finds the handle's entry or adds one that expects no record yet. The search comes before the
// check for space, so a known handle is still found in a full table. A new one then gets nullptr
// and raises the overflow mark, and callers must test for that.
HostileWorld::MetHandle* HostileWorld::Meet(int32_t handle) {
    for (std::size_t index = 0; index < metCount_; ++index) {
        if (met_[index].handle == handle) {
            return &met_[index];
        }
    }
    if (metCount_ == met_.size()) {
        stats_.handleTableOverflow = true;
        return nullptr;
    }
    met_[metCount_] = MetHandle{handle, false};
    return &met_[metCount_++];
}

// A slot's events are asked in a fixed order, the ped's own greeting first, until one of them is
// answered: so the answered event is the last one asked, if the game reported it.
uint64_t HostileWorld::SocialEvent(const NativeCall& call) {
    const int32_t ped = Low32(call.args[0]);
    const int32_t kind = Low32(call.args[2]);
    uint64_t result = 0;
    // An empty slot's handle is no ped: the game reports nothing of it.
    const bool noPed = options_.gameHandles && !options_.eventsOfEmptySlots && ped == 0;
    // An empty slot is treated as a frame without events, whatever the mood, and can still get
    // junk in the high half.
    switch (noPed ? FrameMood::Events::None : mood_.events) {
        case FrameMood::Events::All:
            result = Nonzero();
            break;
        case FrameMood::Events::Some:
            result = choices_.OneIn(mood_.eventOneIn) ? Nonzero() : 0;
            break;
        case FrameMood::Events::None:
            // Nothing reported, though the high half may hold junk.
            result = choices_.OneIn(8) ? uint64_t{choices_.Bits32()} << 32 : 0;
            break;
    }
    // Only the low half counts, so 0x500000000 is no report although the 64-bit value is nonzero.
    const bool reported = Low32(result) != 0;
    stats_.eventsReported += reported ? 1 : 0;
    // The greeting opens a slot, after the one before it is settled. If it is reported, the ped is
    // marked at once; for the other kinds it is not yet known whether a further event will be
    // asked, so they wait for SettleSlot.
    if (kind == PedGreetedPlayer) {
        SettleSlot();
        slotOpen_ = true;
        slotPed_ = ped;
        MetHandle* met = Meet(ped);
        if (reported && met != nullptr) {
            met->expectsRecord = true;
        }
    } else if (!slotOpen_ || ped != slotPed_) {
        // Another kind was asked with no slot open, or for a ped other than the slot's. It is
        // counted and still gets its drawn answer.
        ++stats_.eventQueriesOutOfOrder;
    }
    // Each query overwrites the last, so when the slot closes these hold the final question and
    // whether it was reported.
    lastKind_ = kind;
    lastReported_ = reported;
    return result;
}

// Closes the open slot and marks its ped if the last event asked was reported and is one of the
// two kinds named here. If PlayerGreetedPed is reported and InsultedByPlayer is then asked without
// a report, this leaves the ped unmarked. A reported greeting was already marked when it was
// asked.
void HostileWorld::SettleSlot() {
    if (!slotOpen_) {
        return;
    }
    // Closing first makes a second call do nothing, so callers need not know whether a slot is
    // open.
    slotOpen_ = false;
    if (lastReported_ && (lastKind_ == PlayerGreetedPed || lastKind_ == InsultedByPlayer)) {
        MetHandle* met = Meet(slotPed_);
        if (met != nullptr) {
            met->expectsRecord = true;
        }
    }
}

uint64_t HostileWorld::Target(const NativeCall& call) {
    // With no target the caller's slot is left untouched, so whatever it held before stays there.
    if (choices_.OneIn(3)) {
        return 0;
    }
    const uint64_t result = Nonzero();
    const uint64_t slot = call.args[1];
    // A target can be reported while the slot keeps its old value, so the result alone does not
    // prove that a handle was written. With the game's handles this happens only when no address
    // is given.
    if (slot == 0 || (!options_.gameHandles && choices_.OneIn(3))) {
        ++stats_.targetsReportedSlotUnwritten;
        return result;
    }
    ++stats_.targetsReportedSlotWritten;
    // The game writes an 8-byte entity slot; its high half is the game's business.
    int32_t handle = PoolHandle();
    // Once the input bytes are spent PoolHandle gives the newcomer every time, so the loop then
    // ends only because that handle is not 0.
    while (options_.gameHandles && handle == 0) {
        handle = PoolHandle();  // a reported target is a ped
    }
    // By default the sign is carried into the high half: -2 becomes 0xFFFFFFFFFFFFFFFE.
    uint64_t value = static_cast<uint64_t>(static_cast<int64_t>(handle));
    // With the game's handles the low half is the ped's handle, whatever the high half holds.
    const uint32_t high = choices_.Below(options_.gameHandles ? 3 : 4);
    if (high == 1) {
        value = ArgSlot(handle);
    } else if (high == 2) {
        value = (uint64_t{static_cast<uint32_t>(PoolHandle())} << 32) | ArgSlot(handle);
    } else if (high == 3) {
        value = choices_.Bits64();
    }
    // Eight bytes are written whatever the handle, so the address must have room for all of them.
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(slot)), &value, sizeof value);
    return result;
}

void HostileWorld::FillNearby(uint64_t blockAddress) {
    if (blockAddress == 0 || mood_.nearby == FrameMood::Nearby::LeftAlone) {
        ++stats_.nearbyBlocksLeftAlone;
        return;
    }
    const auto handleFor = [this]() -> int32_t {
        switch (mood_.fill) {
            case FrameMood::Fill::Full: {
                // The first place of the pool, the empty handle, is skipped, so a full block is
                // drawn without gaps.
                const int32_t handle = kHandlePool[1 + choices_.Below(kPoolSize - 1)];
                return handle;
            }
            case FrameMood::Fill::Mixed:
                return PoolHandle();
            case FrameMood::Fill::OneHandle:
                return mood_.oneHandle;
            case FrameMood::Fill::Empty:
                break;
        }
        return 0;
    };
    // With the game's handles a ped fills one slot only: a handle met before in the block gives
    // way to an empty slot.
    std::array<int32_t, 64> inBlock{};
    std::size_t inBlockCount = 0;
    const auto slotHandle = [this, &handleFor, &inBlock, &inBlockCount]() -> int32_t {
        const int32_t handle = handleFor();
        if (!options_.gameHandles || handle == 0) {
            return handle;
        }
        // With the game's handles a block of one handle therefore shows it once: 42, then 0 for
        // each slot after it.
        for (std::size_t index = 0; index < inBlockCount; ++index) {
            if (inBlock[index] == handle) {
                return 0;
            }
        }
        // When the list is full, further handles are still given out, but later ones are no longer
        // compared with them.
        if (inBlockCount < inBlock.size()) {
            inBlock[inBlockCount++] = handle;
        }
        return handle;
    };
    char* block = reinterpret_cast<char*>(static_cast<uintptr_t>(blockAddress));
    int32_t capacity = 0;
    if (mood_.nearby == FrameMood::Nearby::Slots32) {
        ++stats_.nearbyBlocksSlots32;
        capacity =
            FillNearbyBlock(blockAddress, NearbyLayout::Slots32,
                            [&slotHandle](int32_t /*index*/) -> int64_t { return slotHandle(); });
    } else {
        ++stats_.nearbyBlocksGame64;
        // The padding after the count is the game's business.
        if (choices_.OneIn(2)) {
            // These are bytes 4 to 7 of the block; a reader that takes the count as eight bytes
            // would get this handle as its upper half.
            const int32_t padding = PoolHandle();
            std::memcpy(block + 4, &padding, sizeof padding);
        }
        // A handle's 8-byte slot may carry anything in its high half.
        capacity = FillNearbyBlock(
            blockAddress, NearbyLayout::Game64, [this, &slotHandle](int32_t /*index*/) -> int64_t {
                // The handle in the low half goes through the duplicate check, while the junk for
                // the high half comes straight from the pool and is not remembered as a ped in the
                // block.
                const int32_t handle = slotHandle();
                if (choices_.OneIn(4)) {
                    return static_cast<int64_t>(
                        (uint64_t{static_cast<uint32_t>(PoolHandle())} << 32) | ArgSlot(handle));
                }
                return handle;
            });
    }
    if (mood_.writesHeader) {
        // Some layouts put the number found into the size field.
        const int32_t found = choices_.OneIn(2) ? PoolHandle() : capacity;
        std::memcpy(block, &found, sizeof found);
    }
}

// Measuring the length touches every byte up to the terminator, so a dangling or unterminated name
// is read here, where a memory checker can report it. The sum gives the reads a use: "ab" adds 2
// for its length and 98 for the "b".
void HostileWorld::ReadText(uint64_t address) {
    if (address == 0) {
        return;
    }
    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
    const std::size_t length = std::strlen(text);
    readSum_ += length;
    if (length > 0) {
        readSum_ += static_cast<unsigned char>(text[length - 1]);
    }
}

// Reads each byte the native would be given, so a block shorter than its declared size is read
// past its end here and not passed over in silence.
void HostileWorld::ReadBlock(uint64_t address, std::size_t bytes) {
    if (address == 0) {
        return;
    }
    const unsigned char* block =
        reinterpret_cast<const unsigned char*>(static_cast<uintptr_t>(address));
    for (std::size_t index = 0; index < bytes; ++index) {
        readSum_ += block[index];
    }
}

void HostileWorld::ReadSpeechRequest(uint64_t address) {
    // Counted before the address is tested, so a request without a block counts too.
    ++stats_.speechRequests;
    if (address == 0) {
        return;
    }
    // The speech block's 8-byte slots, as the native list gives them: the line's and the voice's
    // names by address, then the parameters.
    constexpr uint32_t bytes = NativeBlockBytes(NativeId::PlayAmbientSpeech, 1);
    constexpr uint64_t textSlots = SignatureOf(NativeId::PlayAmbientSpeech).args[1].textSlots;
    // The whole block is read first, parameters included; the texts are then followed one by one.
    ReadBlock(address, bytes);
    for (uint64_t slot = 0; slot < bytes / 8; ++slot) {
        // Bit n of the mask says that slot n holds the address of a text. A mask of 3 would follow
        // slots 0 and 1, at bytes 0 and 8, and leave the rest as plain numbers.
        if (((textSlots >> slot) & 1U) == 0) {
            continue;
        }
        uint64_t text = 0;
        std::memcpy(&text,
                    reinterpret_cast<const void*>(static_cast<uintptr_t>(address + slot * 8)),
                    sizeof text);
        ReadText(text);
    }
}

uint64_t HostileWorld::Answer(const NativeCall& call) {
    // This comes before the counting, as BeginFrame resets the frame's count, and before Draw,
    // which needs the new mood.
    if (call.frame != currentFrame_) {
        BeginFrame(call.frame);
    }
    ++stats_.calls;
    ++callsThisFrame_;
    if (callsThisFrame_ > stats_.maxCallsInFrame) {
        stats_.maxCallsInFrame = callsThisFrame_;
    }
    const std::optional<NativeId> id = NativeIdOf(call.hash);
    // Anything but an event query ends the run of questions about a slot. An unknown native has no
    // id, which also compares unequal, so it settles the slot too.
    if (id != NativeId::HasSocialEvent) {
        SettleSlot();
    }
    // The value is drawn even if Keep then returns an earlier one, so a repeated question still
    // spends choices.
    const uint64_t answer = Draw(call, id);
    if (!options_.steadyFrames || !id) {
        return answer;
    }
    const WorldRow* row = WorldRowAskedBy(*id);
    if (row != nullptr) {
        // The blocks the game writes are drawn afresh; the rest are questions.
        return row->kind == FieldKind::Handles || row->kind == FieldKind::Target
                   ? answer
                   : Keep(call, answer);
    }
    // These natives have no row but are questions, and asking twice in a frame must not give two
    // answers. The natives that act or make something, such as speech or a title card, are
    // answered anew each time.
    switch (*id) {
        case NativeId::PedFromEntity:
        case NativeId::HasSocialEvent:
        case NativeId::IsEntityPed:
        case NativeId::ControlPressedThisFrame:
        case NativeId::ControlReleasedThisFrame:
        case NativeId::DisabledControlHeld:
        case NativeId::DisabledControlPressedThisFrame:
            return Keep(call, answer);
        default:
            return answer;
    }
}

// Returns the frame's first answer to the same question, or stores this one. A question is the
// native's hash with the low halves of its first three arguments; a difference in a high half or
// in a later argument is not seen.
uint64_t HostileWorld::Keep(const NativeCall& call, uint64_t answer) {
    const std::array<int32_t, 3> args = {Low32(call.args[0]), Low32(call.args[1]),
                                         Low32(call.args[2])};
    uint64_t mixed = call.hash;
    for (const int32_t arg : args) {
        // The mix only chooses where the search starts. Two questions that start at the same entry
        // stay apart, because the hash and the arguments are compared in full below.
        mixed = (mixed ^ static_cast<uint32_t>(arg)) * 0x100000001B3U;
    }
    // Open addressing; entries of earlier frames are free. A full table answers afresh.
    for (std::size_t probe = 0; probe < kept_.size(); ++probe) {
        Kept& entry = kept_[(mixed + probe) % kept_.size()];
        // No entry is removed within a frame, so a question stored earlier would have been met
        // before the first free entry, and the search can stop here.
        if (entry.frame != currentFrame_) {
            entry = Kept{currentFrame_, call.hash, args, answer};
            return answer;
        }
        if (entry.hash == call.hash && entry.args == args) {
            return entry.answer;
        }
    }
    return answer;
}

uint64_t HostileWorld::Draw(const NativeCall& call, std::optional<NativeId> id) {
    if (!id) {
        return AnyResult();  // a native the game knows and the plugin does not call
    }
    // The world's and the peds' fields by their rows (sim/world/world_fields.h).
    const WorldRow* row = WorldRowAskedBy(*id);
    // Each kind listed here returns, so the switch below is reached by natives without a row.
    if (row != nullptr) {
        switch (row->kind) {
            case FieldKind::Handle:
            case FieldKind::Reference:
                return choices_.OneIn(4) ? AnyResult() : ArgSlot(PoolHandle());
            case FieldKind::Flag:
            case FieldKind::Controls:
            case FieldKind::Ped:  // what the natives ask of a ped
                return Flag();
            case FieldKind::Speed:
                return Speed();
            case FieldKind::Clock:
                // The row's own native gets 0 to 23 as its normal range; another native that asks
                // the same row gets 0 to 59.
                return *id == row->native ? Clock(24) : Clock(60);
            case FieldKind::Handles:
                FillNearby(call.args[1]);
                // The result is drawn apart from the block, so it tells the caller nothing about
                // whether or how far the block was filled.
                return AnyResult();
            case FieldKind::Target:
                return Target(call);
        }
    }
    switch (*id) {
        case NativeId::PedFromEntity:
            if (options_.gameHandles) {
                // The entity's handle comes back as the ped's, with no choice spent, so the two
                // stay the same ped across calls.
                return ArgSlot(Low32(call.args[0]));
            }
            return choices_.OneIn(4) ? AnyResult() : ArgSlot(PoolHandle());
        case NativeId::HashOfName:
            // The name is read even when the answer ignores it, so a bad pointer is touched
            // whatever the options.
            ReadText(call.args[0]);
            // With the game's names the true hash is given, so equal names get equal hashes and
            // the plugin can match them; no name gives 0. Otherwise two calls with one name can
            // differ.
            if (options_.gameNames) {
                return call.args[0] == 0 ? 0
                                         : JoaatHash(reinterpret_cast<const char*>(
                                               static_cast<uintptr_t>(call.args[0])));
            }
            return AnyResult();
        case NativeId::MakeVarString:
            ReadText(call.args[1]);
            ReadText(call.args[2]);
            // These are drawn bits with no text behind them, so the result may be handed on but
            // not read through.
            return choices_.Bits64();
        case NativeId::ShowTitleCard:
            // Only the bytes of the two blocks are read; addresses inside them are not followed,
            // unlike those of a speech request.
            ReadBlock(call.args[0], NativeBlockBytes(NativeId::ShowTitleCard, 0));
            ReadBlock(call.args[1], NativeBlockBytes(NativeId::ShowTitleCard, 1));
            return AnyResult();
        case NativeId::PlayAmbientSpeech:
            ReadSpeechRequest(call.args[1]);
            return AnyResult();
        case NativeId::SetAmbientVoiceName:
            ReadText(call.args[1]);
            return AnyResult();
        case NativeId::HasSocialEvent:
            return SocialEvent(call);
        case NativeId::IsEntityPed:
            // Every entity the world hands out is a ped, and a ped's entity is the ped.
            if (options_.gameHandles) {
                return Low32(call.args[0]) != 0 ? 1 : 0;
            }
            return Flag();
            // The other yes-or-no questions.
        case NativeId::ControlPressedThisFrame:
        case NativeId::ControlReleasedThisFrame:
        case NativeId::DisabledControlHeld:
        case NativeId::DisabledControlPressedThisFrame:
            return Flag();
        case NativeId::PedCall77FF8D35:
        default:  // the world's fields, answered by their rows above, and the stop calls
            return AnyResult();
    }
}

// Counts handles and not events, so a ped that greets five times counts once. The table is read as
// it stands: the last event of a slot still open is missing until SettleSlot runs, and handles
// that found no room are missing too, which handleTableOverflow shows.
std::size_t HostileWorld::ExpectedRecordCount() const {
    std::size_t count = 0;
    for (std::size_t index = 0; index < metCount_; ++index) {
        count += met_[index].expectsRecord ? 1U : 0U;
    }
    return count;
}

bool HostileWorld::ExpectsRecordFor(int32_t handle) const {
    for (std::size_t index = 0; index < metCount_; ++index) {
        if (met_[index].handle == handle) {
            return met_[index].expectsRecord;
        }
    }
    // A handle that was not met gives the same answer as one met without a reason for a record.
    return false;
}

}  // namespace sim
