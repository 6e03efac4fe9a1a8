// The native-call protocol: init with the hash, one 64-bit slot per argument, call, read the
// result slot at once.
//
// A 32-bit argument sits in the low half of its slot with the high half zero, so -1 goes out as
// 0x00000000FFFFFFFF; the game reads only the low half and a sign-extended value would be a
// different slot. A pointer goes out as its full address. Int and float results are the low 32
// bits of the result slot; only MakeVarString's text handle uses the whole slot.
#pragma once

#include <cstdint>
#include <cstring>

#include "game/host.h"
#include "game/recording_hooks.h"

inline uint64_t ArgSlot(int32_t value) {
    return static_cast<uint32_t>(value);
}
inline uint64_t ArgSlot(uint32_t value) {
    return value;
}
inline uint64_t ArgSlot(const void* address) {
    return reinterpret_cast<uintptr_t>(address);
}

// Starts a native call and pushes its arguments in order.
template <typename... Args>
inline void BeginNative(uint64_t hash, Args... args) {
    nativeInit(hash);
    (nativePush64(ArgSlot(args)), ...);
}

// Makes a whole native call and gives its result slot. While a recording runs, the recorder makes
// it instead (game/record/recorder.h), the same pushes in the same order, keeping what it sends
// and what comes back; otherwise the call is the protocol alone, after one test.
template <typename... Args>
inline uint64_t* MakeNativeCall(uint64_t hash, Args... args) {
    static_assert(sizeof...(Args) <= 4, "the recorder takes at most four arguments");
    if (recorderActive) {
        return RecordedNativeCall(hash, static_cast<int>(sizeof...(Args)), ArgSlot(args)...);
    }
    BeginNative(hash, args...);
    return nativeCall();
}

inline int32_t ResultInt(const uint64_t* slot) {
    return static_cast<int32_t>(static_cast<uint32_t>(*slot));
}

inline float ResultFloat(const uint64_t* slot) {
    const uint32_t bits = static_cast<uint32_t>(*slot);
    float value = 0.0F;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline uint64_t Result64(const uint64_t* slot) {
    return *slot;
}

// A native whose result is not used: the slot is not read.
template <typename... Args>
inline void CallNativeVoid(uint64_t hash, Args... args) {
    MakeNativeCall(hash, args...);
}

template <typename... Args>
inline int32_t CallNativeInt(uint64_t hash, Args... args) {
    return ResultInt(MakeNativeCall(hash, args...));
}

template <typename... Args>
inline float CallNativeFloat(uint64_t hash, Args... args) {
    return ResultFloat(MakeNativeCall(hash, args...));
}

template <typename... Args>
inline uint64_t CallNative64(uint64_t hash, Args... args) {
    return Result64(MakeNativeCall(hash, args...));
}
