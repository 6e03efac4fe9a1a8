// One typed wrapper per game native the plugin calls, made from the list of natives
// (game/native_list.h): each is a constant whose call pushes the list's hash and the arguments in
// order, calls, and reads the result slot as the list's result word says. The call is inline, so
// a wrapper costs what a hand-written call of the protocol would.
//
// Handles, hashes and booleans are 32-bit. Boolean results are returned as the game gives them:
// callers test them against zero, or against 1 where the game's answer must be exactly 1.
#pragma once

#include <cstdint>

#include "game/native_call.h"
#include "game/native_list.h"

template <uint64_t HashValue, typename Result, typename Words>
struct NativeWrapper;

template <uint64_t HashValue, typename Result, typename... Args>
struct NativeWrapper<HashValue, Result, void(Args...)> {
    static typename Result::type Call(typename Args::type... args) {
        return Result::Read(MakeNativeCall(HashValue, args...));
    }
    typename Result::type operator()(typename Args::type... args) const { return Call(args...); }

    // A wrapper handed on as a plain function, e.g. to a step that calls one of two stops.
    using Function = typename Result::type (*)(typename Args::type...);
    constexpr operator Function() const { return &Call; }
};

// The wrappers are made where the list's words are in force and then named in the global scope,
// as the plugin calls them: GetPlayerPed(), HasSocialEvent(ped, player, kind, 1), ...
namespace native_words {
#define BRIMMALOCH_NATIVE_WRAPPER(name, hash, args, resultWord) \
    inline constexpr NativeWrapper<hash, resultWord, void args> name{};
BRIMMALOCH_NATIVES(BRIMMALOCH_NATIVE_WRAPPER)
#undef BRIMMALOCH_NATIVE_WRAPPER
}  // namespace native_words

#define BRIMMALOCH_NATIVE_WRAPPER_NAME(name, hash, args, resultWord) using native_words::name;
BRIMMALOCH_NATIVES(BRIMMALOCH_NATIVE_WRAPPER_NAME)
#undef BRIMMALOCH_NATIVE_WRAPPER_NAME
