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
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// BRIMMALOCH_NATIVES(NATIVE) expands NATIVE(name, hash, (argument kinds...), result kind) once per
// native, in this order.
// clang-format off
#define BRIMMALOCH_NATIVES(NATIVE)                                                              \
    NATIVE(GetPlayerPed,             0x096275889B8E0EE0, (),                        Int)        \
    NATIVE(GetPlayerId,              0x217E9DC48139933D, (),                        Int)        \
    NATIVE(HashOfName,               0xFD340785ADF8CFB7, (Text),                    Hex)        \
    NATIVE(MakeVarString,            0xFA925AC00EB830B9, (Int, Text, Text),         Hex)        \
    NATIVE(ShowTitleCard,            0xA6F4216AB10EB08E, (Block, Block, Int, Int),  None)       \
    NATIVE(PedCall77FF8D35,          0x77FF8D35EEC6BBC4, (Int, Int, Int),           None)       \
    NATIVE(GetNearbyPeds,            0x23F8F5FC7E8C4A6B, (Int, Block, Int, Int),    None)       \
    NATIVE(IsPedOnMount,             0x460BC76A0E10655E, (Int),                     Int)        \
    NATIVE(GetMountOf,               0xE7E11B8DCBED1058, (Int),                     Int)        \
    NATIVE(GetEntitySpeed,           0xFB6BA510A533DF81, (Int),                     Float)      \
    NATIVE(ControlPressedThisFrame,  0x580417101DDB492F, (Int, NameHash),           Int)        \
    NATIVE(ControlHeld,              0xF3A21BCD95725A4A, (Int, NameHash),           Int)        \
    NATIVE(ControlReleasedThisFrame, 0x50F940259D3841E6, (Int, NameHash),           Int)        \
    NATIVE(PlayAmbientSpeech,        0x8E04FEDD28D42462, (Int, Block),              None)       \
    NATIVE(StopScriptedSpeech,       0x79D2F0E66F81D90D, (Int, Int),                None)       \
    NATIVE(IsAmbientSpeechPlaying,   0x9072C8B49907BFAD, (Int),                     Int)        \
    NATIVE(StopAmbientSpeech,        0xB8BEC0CA6F0EDB0F, (Int, Int),                None)       \
    NATIVE(IsScriptedSpeechPlaying,  0xCC9AA18DCC7084F4, (Int),                     Int)        \
    NATIVE(SetAmbientVoiceName,      0x6C8065A3B780185B, (Int, Text),               None)       \
    NATIVE(GetLockOnEntity,          0xAE663DDD99C8A670, (Int, Block),              Int)        \
    NATIVE(GetFreeAimEntity,         0xA6817C110B830EAD, (Int, Block),              Int)        \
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
    NATIVE(PedPlayerTestE33F98BD,    0xE33F98BD76490ABC, (Int, Int, Int),           Int)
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
