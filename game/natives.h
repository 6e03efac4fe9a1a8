// One typed wrapper per game native the plugin calls, named after what it does; the hashes come
// from the list of natives (game/native_list.h) as constants.
//
// Handles, hashes and booleans are 32-bit. Boolean results are returned as the game gives them:
// callers test them against zero, or against 1 where the game's answer must be exactly 1.
#pragma once

#include <cstdint>

#include "game/native_call.h"
#include "game/native_list.h"

// Player and peds.
inline int32_t GetPlayerPed() {
    return CallNativeInt(native_hash::GetPlayerPed);
}
inline int32_t GetPlayerId() {
    return CallNativeInt(native_hash::GetPlayerId);
}
// The game's 32-bit hash of a name (model, control, speech parameters).
inline int32_t HashOfName(const char* name) {
    return CallNativeInt(native_hash::HashOfName, name);
}
// Fills `block` (slot 0 = capacity, then handles) with the peds around `ped`.
inline void GetNearbyPeds(int32_t ped, void* block, int32_t filterA, int32_t filterB) {
    CallNativeVoid(native_hash::GetNearbyPeds, ped, block, filterA, filterB);
}
inline int32_t IsPedOnMount(int32_t ped) {
    return CallNativeInt(native_hash::IsPedOnMount, ped);
}
inline int32_t GetMountOf(int32_t ped) {
    return CallNativeInt(native_hash::GetMountOf, ped);
}
inline float GetEntitySpeed(int32_t entity) {
    return CallNativeFloat(native_hash::GetEntitySpeed, entity);
}
inline int32_t IsPedHuman(int32_t ped) {
    return CallNativeInt(native_hash::IsPedHuman, ped);
}
inline int32_t IsPedInCombat(int32_t ped, int32_t otherPed) {
    return CallNativeInt(native_hash::IsPedInCombat, ped, otherPed);
}
inline int32_t IsPedModel(int32_t ped, int32_t modelHash) {
    return CallNativeInt(native_hash::IsPedModel, ped, modelHash);
}
inline int32_t IsPedFleeing(int32_t ped) {
    return CallNativeInt(native_hash::IsPedFleeing, ped);
}
inline int32_t IsPedInAnyVehicle(int32_t ped, int32_t atGetIn) {
    return CallNativeInt(native_hash::IsPedInAnyVehicle, ped, atGetIn);
}
inline int32_t PedTest57779B55(int32_t ped) {
    return CallNativeInt(native_hash::PedTest57779B55, ped);
}
inline int32_t PedPlayerTestA454D234(int32_t ped, int32_t player) {
    return CallNativeInt(native_hash::PedPlayerTestA454D234, ped, player);
}
inline int32_t PedTest331550B2(int32_t ped, int32_t flag) {
    return CallNativeInt(native_hash::PedTest331550B2, ped, flag);
}
inline int32_t PedTest77525BBF(int32_t ped) {
    return CallNativeInt(native_hash::PedTest77525BBF, ped);
}
inline int32_t PedTest6D9F5FAA(int32_t ped) {
    return CallNativeInt(native_hash::PedTest6D9F5FAA, ped);
}
inline int32_t PedPlayerTestE33F98BD(int32_t ped, int32_t player, int32_t flag) {
    return CallNativeInt(native_hash::PedPlayerTestE33F98BD, ped, player, flag);
}
// Whether the game reports a social event of `kind` between `ped` and `player`; the game's fourth
// argument is always 1.
inline int32_t HasSocialEvent(int32_t ped, int32_t player, int32_t kind) {
    return CallNativeInt(native_hash::HasSocialEvent, ped, player, kind, int32_t{1});
}

// Controls, by the hash of their name; the first argument is the control group, always 0.
inline int32_t ControlPressedThisFrame(int32_t group, int32_t control) {
    return CallNativeInt(native_hash::ControlPressedThisFrame, group, control);
}
inline int32_t ControlHeld(int32_t group, int32_t control) {
    return CallNativeInt(native_hash::ControlHeld, group, control);
}
inline int32_t ControlReleasedThisFrame(int32_t group, int32_t control) {
    return CallNativeInt(native_hash::ControlReleasedThisFrame, group, control);
}

// Speech on a ped. `params` is the game's speech block, which it reads during the call.
inline void PlayAmbientSpeech(int32_t ped, const void* params) {
    CallNativeVoid(native_hash::PlayAmbientSpeech, ped, params);
}
inline void StopScriptedSpeech(int32_t ped, int32_t flag) {
    CallNativeVoid(native_hash::StopScriptedSpeech, ped, flag);
}
inline int32_t IsAmbientSpeechPlaying(int32_t ped) {
    return CallNativeInt(native_hash::IsAmbientSpeechPlaying, ped);
}
inline void StopAmbientSpeech(int32_t ped, int32_t flag) {
    CallNativeVoid(native_hash::StopAmbientSpeech, ped, flag);
}
inline int32_t IsScriptedSpeechPlaying(int32_t ped) {
    return CallNativeInt(native_hash::IsScriptedSpeechPlaying, ped);
}
inline void SetAmbientVoiceName(int32_t ped, const char* voiceName) {
    CallNativeVoid(native_hash::SetAmbientVoiceName, ped, voiceName);
}

// The player's target. The game writes the entity through `entitySlot`, an 8-byte slot of which
// the plugin reads the low 32 bits.
inline int32_t GetLockOnEntity(int32_t player, uint64_t* entitySlot) {
    return CallNativeInt(native_hash::GetLockOnEntity, player, static_cast<void*>(entitySlot));
}
inline int32_t GetFreeAimEntity(int32_t player, uint64_t* entitySlot) {
    return CallNativeInt(native_hash::GetFreeAimEntity, player, static_cast<void*>(entitySlot));
}
inline int32_t IsEntityPed(int32_t entity) {
    return CallNativeInt(native_hash::IsEntityPed, entity);
}
inline int32_t PedFromEntity(int32_t entity) {
    return CallNativeInt(native_hash::PedFromEntity, entity);
}

// Game clock.
inline int32_t GetClockHours() {
    return CallNativeInt(native_hash::GetClockHours);
}
inline int32_t GetClockMinutes() {
    return CallNativeInt(native_hash::GetClockMinutes);
}

// Start-up.
// A text handle for `text`, made with the game's literal-string format.
inline uint64_t MakeVarString(int32_t flags, const char* format, const char* text) {
    return CallNative64(native_hash::MakeVarString, flags, format, text);
}
inline void ShowTitleCard(const void* options, const void* texts, int32_t a, int32_t b) {
    CallNativeVoid(native_hash::ShowTitleCard, options, texts, a, b);
}
inline void PedCall77FF8D35(int32_t ped, int32_t a, int32_t b) {
    CallNativeVoid(native_hash::PedCall77FF8D35, ped, a, b);
}
