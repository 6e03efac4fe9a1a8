// Every game native the plugin calls, named once: its name, its hash, the kinds of its arguments
// in push order, and the kind of its result. The plugin's hashes (native_hash below, used by the
// wrappers in game/natives.h), the simulated worlds' answers and the decoding of calls for the log
// all come from this list, so a native is added or corrected here and nowhere else.
//
// Argument kinds: Int, a 32-bit value; Text, a text's address; Block, the address of a block or
// slot that the game reads or writes; NameHash, the game's 32-bit hash of a name (a control, a
// model). Result kinds: Int, the low 32 bits of the result slot (handles and booleans too);
// Float, a float in the low 32 bits; Hex, the whole slot (a name's hash, a text handle); None, not
// read.
//
// Natives whose role is not plain carry the first eight hex digits of their hash in the name.
// Every game native the plugin calls, named once: its name, its hash, the words for its arguments
// in push order, and the word for its result. The plugin's wrappers (game/natives.h), the
// simulated worlds' answers, the decoding of calls for the log and the recording of a session all
// come from this list, so a native is added or corrected here and nowhere else.
//
// Argument words: Int, a 32-bit value; Text, a text's address; NameHash, the game's 32-bit hash of
// a name (a control, a model); and the address of a block of Bytes bytes that the game only reads
// (ReadBlock<Bytes>), reads and fills in (FilledBlock<Bytes>) or only writes (WrittenBlock<Bytes>).
// A block the game reads may hold the addresses of texts: ReadBlock<Bytes, TextSlots>, bit n of
// TextSlots set when its 8-byte slot n holds one (a recording keeps those by their texts).
// Result words: Int, the low 32 bits of the result slot (handles and booleans too); Float, a float
// in the low 32 bits; Hash, a name's hash in the low 32 bits, shown as the whole slot in hex; Hex,
// the whole slot (a text handle); None, not read.
//
// What the plugin hands in the blocks: ShowTitleCard reads an options block of 13 slots and a
// texts block of 8; GetNearbyPeds reads its capacity from the block and writes the handles after
// it (the block is sized with room to spare: see behaviour/frame_state.h); PlayAmbientSpeech
// reads the speech block (speech/playback.h); the two target natives write the entity into one
// 8-byte slot. HasSocialEvent's fourth argument is always 1. The two DisabledControl natives
// (IS_DISABLED_CONTROL_PRESSED and IS_DISABLED_CONTROL_JUST_PRESSED in the game's public native
// DB, alloc8or's rdr3-nativedb-data) answer for a control even while the game has disabled its
// action (a menu, a cutscene); the plugin asks them only for the player's button combinations.
//
// Natives whose role is not plain carry the first eight hex digits of their hash in the name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "game/native_call.h"

// What an argument is, as the log shows it and a recording keeps it.
enum class ArgKind : uint8_t { Int, Text, Block, NameHash };
// What the game does with a block during the call.
enum class BlockUse : uint8_t { None, Read, Filled, Written };
enum class ResultKind : uint8_t { Int, Float, Hash, Hex, None };

struct ArgShape {
    ArgKind kind = ArgKind::Int;
    uint32_t blockBytes = 0;  // for a block: how many bytes the plugin hands
    BlockUse use = BlockUse::None;
    uint64_t textSlots = 0;  // for a block: bit n, its 8-byte slot n holds a text's address
};

// The list's words. Each argument word gives the wrapper's parameter type and its shape; each
// result word the wrapper's result type and how it is read from the result slot.
namespace native_words {
struct Int {
    using type = int32_t;
    static constexpr ArgShape shape{ArgKind::Int, 0, BlockUse::None, 0};
    static constexpr ResultKind result = ResultKind::Int;
    static type Read(const uint64_t* slot) { return ResultInt(slot); }
};
struct Text {
    using type = const char*;
    static constexpr ArgShape shape{ArgKind::Text, 0, BlockUse::None, 0};
};
struct NameHash {
    using type = int32_t;
    static constexpr ArgShape shape{ArgKind::NameHash, 0, BlockUse::None, 0};
};
template <uint32_t Bytes, uint64_t TextSlots = 0>
struct ReadBlock {
    using type = const void*;
    static constexpr ArgShape shape{ArgKind::Block, Bytes, BlockUse::Read, TextSlots};
};
template <uint32_t Bytes>
struct FilledBlock {
    using type = void*;
    static constexpr ArgShape shape{ArgKind::Block, Bytes, BlockUse::Filled, 0};
};
template <uint32_t Bytes>
struct WrittenBlock {
    using type = void*;
    static constexpr ArgShape shape{ArgKind::Block, Bytes, BlockUse::Written, 0};
};
struct Float {
    using type = float;
    static constexpr ResultKind result = ResultKind::Float;
    static type Read(const uint64_t* slot) { return ResultFloat(slot); }
};
struct Hash {
    using type = int32_t;
    static constexpr ResultKind result = ResultKind::Hash;
    static type Read(const uint64_t* slot) { return ResultInt(slot); }
};
struct Hex {
    using type = uint64_t;
    static constexpr ResultKind result = ResultKind::Hex;
    static type Read(const uint64_t* slot) { return Result64(slot); }
};
struct None {
    using type = void;
    static constexpr ResultKind result = ResultKind::None;
    static void Read(const uint64_t* /*slot*/) {}
};
}  // namespace native_words

// BRIMMALOCH_NATIVES(NATIVE) expands NATIVE(name, hash, (argument words...), result word) once per
// native, in this order.
// clang-format off
#define BRIMMALOCH_NATIVES(NATIVE)                                                              \
    NATIVE(GetPlayerPed,             0x096275889B8E0EE0, (),                        Int)        \
    NATIVE(GetPlayerId,              0x217E9DC48139933D, (),                        Int)        \
    NATIVE(HashOfName,               0xFD340785ADF8CFB7, (Text),                    Hash)       \
    NATIVE(MakeVarString,            0xFA925AC00EB830B9, (Int, Text, Text),         Hex)        \
    NATIVE(ShowTitleCard,            0xA6F4216AB10EB08E, (ReadBlock<104>, ReadBlock<64>, Int, Int), None) \
    NATIVE(PedCall77FF8D35,          0x77FF8D35EEC6BBC4, (Int, Int, Int),           None)       \
    NATIVE(GetNearbyPeds,            0x23F8F5FC7E8C4A6B, (Int, FilledBlock<320>, Int, Int), None)       \
    NATIVE(IsPedOnMount,             0x460BC76A0E10655E, (Int),                     Int)        \
    NATIVE(GetMountOf,               0xE7E11B8DCBED1058, (Int),                     Int)        \
    NATIVE(GetEntitySpeed,           0xFB6BA510A533DF81, (Int),                     Float)      \
    NATIVE(ControlPressedThisFrame,  0x580417101DDB492F, (Int, NameHash),           Int)        \
    NATIVE(ControlHeld,              0xF3A21BCD95725A4A, (Int, NameHash),           Int)        \
    NATIVE(ControlReleasedThisFrame, 0x50F940259D3841E6, (Int, NameHash),           Int)        \
    NATIVE(PlayAmbientSpeech,        0x8E04FEDD28D42462, (Int, ReadBlock<64, 0b11>), None)      \
    NATIVE(StopScriptedSpeech,       0x79D2F0E66F81D90D, (Int, Int),                None)       \
    NATIVE(IsAmbientSpeechPlaying,   0x9072C8B49907BFAD, (Int),                     Int)        \
    NATIVE(StopAmbientSpeech,        0xB8BEC0CA6F0EDB0F, (Int, Int),                None)       \
    NATIVE(IsScriptedSpeechPlaying,  0xCC9AA18DCC7084F4, (Int),                     Int)        \
    NATIVE(SetAmbientVoiceName,      0x6C8065A3B780185B, (Int, Text),               None)       \
    NATIVE(GetLockOnEntity,          0xAE663DDD99C8A670, (Int, WrittenBlock<8>),    Int)        \
    NATIVE(GetFreeAimEntity,         0xA6817C110B830EAD, (Int, WrittenBlock<8>),    Int)        \
    NATIVE(IsEntityPed,              0x97F696ACA466B4E0, (Int),                     Int)        \
    NATIVE(PedFromEntity,            0x0F16D042BD640EA3, (Int),                     Int)        \
    NATIVE(IsPedHuman,               0xB980061DA992779D, (Int),                     Int)        \
    NATIVE(IsPedInCombat,            0x4859F1FC66A6278E, (Int, Int),                Int)        \
    NATIVE(GetClockHours,            0xC82CF208C2B19199, (),                        Int)        \
    NATIVE(GetClockMinutes,          0x4E162231B823DBBF, (),                        Int)        \
    NATIVE(IsPedModel,               0xC9D55B1A358A5BF7, (Int, NameHash),           Int)        \
    NATIVE(HasSocialEvent,           0x947E43F544B6AB34, (Int, Int, Int, Int),      Int)        \
    NATIVE(IsPedFleeing,             0xBBCCE00B381F8482, (Int),                     Int)        \
    NATIVE(IsPedInAnyVehicle,        0x997ABD671D25CA0B, (Int, Int),                Int)        \
    NATIVE(PedTest57779B55,          0x57779B55B83E2BEA, (Int),                     Int)        \
    NATIVE(PedPlayerTestA454D234,    0xA454D234E45BB6E5, (Int, Int),                Int)        \
    NATIVE(PedTest331550B2,          0x331550B212014B92, (Int, Int),                Int)        \
    NATIVE(PedTest77525BBF,          0x77525BBF433F2CD6, (Int),                     Int)        \
    NATIVE(PedTest6D9F5FAA,          0x6D9F5FAA7488BA46, (Int),                     Int)        \
    NATIVE(PedPlayerTestE33F98BD,    0xE33F98BD76490ABC, (Int, Int, Int),           Int)        \
    NATIVE(DisabledControlHeld,      0xE2587F8CBBD87B1D, (Int, NameHash),           Int)        \
    NATIVE(DisabledControlPressedThisFrame, 0x91AEF906BCA88877, (Int, NameHash),    Int)
// clang-format on

// Each native by name, for the worlds that answer them and the decoding of calls.
enum class NativeId : uint8_t {
#define BRIMMALOCH_NATIVE_ID(name, hash, args, result) name,
    BRIMMALOCH_NATIVES(BRIMMALOCH_NATIVE_ID)
#undef BRIMMALOCH_NATIVE_ID
};

// The hash the plugin calls each native by: a constant, so a wrapper's call costs no lookup.
namespace native_hash {
#define BRIMMALOCH_NATIVE_HASH(name, hash, args, result) constexpr uint64_t name = hash;
BRIMMALOCH_NATIVES(BRIMMALOCH_NATIVE_HASH)
#undef BRIMMALOCH_NATIVE_HASH
}  // namespace native_hash

// The hashes in NativeId order.
inline constexpr uint64_t kNativeHashes[] = {
#define BRIMMALOCH_NATIVE_HASH_ENTRY(name, hash, args, result) hash,
    BRIMMALOCH_NATIVES(BRIMMALOCH_NATIVE_HASH_ENTRY)
#undef BRIMMALOCH_NATIVE_HASH_ENTRY
};
inline constexpr std::size_t kNativeCount = sizeof kNativeHashes / sizeof kNativeHashes[0];

constexpr uint64_t NativeHash(NativeId id) {
    return kNativeHashes[static_cast<std::size_t>(id)];
}

// The native a hash names, as the game would look it up; none for a hash not in the list.
constexpr std::optional<NativeId> NativeIdOf(uint64_t hash) {
    switch (hash) {
#define BRIMMALOCH_NATIVE_ID_OF(name, hash, args, result) \
    case hash:                                            \
        return NativeId::name;
        BRIMMALOCH_NATIVES(BRIMMALOCH_NATIVE_ID_OF)
#undef BRIMMALOCH_NATIVE_ID_OF
    }
    return std::nullopt;
}

// A native's arguments and result as the log shows them and a recording keeps them.
struct NativeSignature {
    const char* name = "";
    ArgShape args[4]{};
    int argCount = 0;
    ResultKind result = ResultKind::None;
};

// The words of a row, taken apart: `void (Int, Text)` is how a row's argument words are written as
// one type.
template <typename Words>
struct NativeArgWords;
template <typename... Args>
struct NativeArgWords<void(Args...)> {
    static_assert(sizeof...(Args) <= 4, "a native takes at most four arguments here");
    static constexpr int count = static_cast<int>(sizeof...(Args));
    static constexpr NativeSignature Signature(const char* name, ResultKind result) {
        return NativeSignature{name, {Args::shape...}, count, result};
    }
};

namespace native_words {
// In NativeId order. `args` is the row's parenthesized list of words: `void args` is a function
// type, not an expression to parenthesize.
#define BRIMMALOCH_NATIVE_SIGNATURE(name, hash, args, resultWord) \
    NativeArgWords<void args>::Signature(#name, resultWord::result),  // NOLINT(bugprone-macro-parentheses)
inline constexpr NativeSignature kNativeSignatures[] = {
    BRIMMALOCH_NATIVES(BRIMMALOCH_NATIVE_SIGNATURE)};
#undef BRIMMALOCH_NATIVE_SIGNATURE
}  // namespace native_words

static_assert(sizeof native_words::kNativeSignatures / sizeof native_words::kNativeSignatures[0] ==
                  kNativeCount,
              "one signature per native");

constexpr const NativeSignature& SignatureOf(NativeId id) {
    return native_words::kNativeSignatures[static_cast<std::size_t>(id)];
}

// How many bytes the block in argument `index` of a native holds; 0 for an argument that is no
// block.
constexpr uint32_t NativeBlockBytes(NativeId id, int index) {
    return SignatureOf(id).args[index].blockBytes;
}
