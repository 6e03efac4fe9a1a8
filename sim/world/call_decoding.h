// Native calls as the game sees them, and their decoding into the log's text: the native's name,
// its arguments as their kinds say (texts quoted, names' hashes by name, blocks by content where
// the log shows them), and its result.
//
// The decoding knows nothing of the world that answers the calls: the simulated world, the
// Windows stand-in host or a host that records a real game session can feed it the calls it sees.
// It reads the texts and blocks a call points to, so a call is decoded before it returns to the
// plugin, while they still hold what the plugin handed over.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "game/native_list.h"

namespace sim {

// One native call as the game saw it.
struct NativeCall {
    int frame = 0;
    uint64_t hash = 0;
    int argCount = 0;
    std::array<uint64_t, 8> args{};
    uint64_t result = 0;
    std::string decoded;  // the call with its arguments decoded, e.g. IsPedOnMount(1) -> 0
};

// One line the player character was asked to say (the decoded speech block).
struct SpokenLine {
    int frame = 0;
    int32_t speaker = 0;
    std::string line;
    std::string voice;
    int32_t variation = 0;
    int32_t paramsHash = 0;
    int32_t listener = 0;
    int32_t optionA = 0;
    int32_t optionB = 0;
    std::array<uint32_t, 7> highHalves{};  // of slots 2 to 6, and both halves of slot 7
};

// The list's shapes of arguments and results (game/native_list.h), as the log reads them.
using ::ArgKind;
using ::NativeSignature;
using ::ResultKind;
using ::SignatureOf;

// Name of a native by hash, or "Native<hex>" for one not in the list.
std::string NativeName(uint64_t hash);

// The text the plugin handed at `address`, as the game reads it; "(null)" for a null address.
std::string TextAt(uint64_t address);

// The speech block PlayAmbientSpeech hands the game (eight 8-byte slots: the line's and the
// voice's names by address, then the parameters), read as the game reads it.
SpokenLine ReadSpeechBlock(int frame, int32_t speaker, uint64_t blockAddress);

class CallDecoder {
public:
    // Takes note of what a call tells about later ones: the name behind the hash HashOfName gave,
    // the text behind the handle MakeVarString gave. Fed every call the game answered, in order,
    // whether or not it is decoded.
    void Learn(const NativeCall& call);

    // The call as the log shows it, e.g. IsPedOnMount(1) -> 0.
    std::string Decode(const NativeCall& call) const;

    // A ShowTitleCard call's line: the text of the handle in its texts block's third slot, the
    // line under the title ("Sadie off"); "" when the handle came from no MakeVarString.
    std::string TitleCardLine(const NativeCall& call) const;

private:
    std::string DecodeArg(const NativeSignature* signature, int index, uint64_t value) const;
    std::string DecodeTitleCardBlock(int index, uint64_t blockAddress) const;

    std::map<uint64_t, std::string> varStrings_;
    std::map<uint32_t, std::string> hashedNames_;
};

}  // namespace sim
