// How a recording keeps each argument of a native call, from the native list's signature: a value
// as the slot pushed, a text by its contents, a block by its bytes (and, when the game writes into
// it, the bytes after the call), with the 8-byte slots that hold a text's address kept by the
// text. The plugin's recorder keeps a call this way, and the simulator's replay describes the call
// the plugin makes this way to compare it with the recorded one.
#pragma once

#include <cstdint>
#include <optional>

#include "game/native_list.h"
#include "game/record/recording_format.h"

namespace recording {

struct ArgForm {
    ArgEncoding encoding = ArgEncoding::Value;
    uint32_t blockBytes = 0;  // for a block
    uint64_t textSlots = 0;   // for a block: bit n, slot n holds a text's address
};

// Argument `index` of a call of native `id` (none when the list does not know the call's hash)
// with `slot` pushed. A null text or block is a value: there is nothing to read. So is every
// argument of a native the list does not know. A block's text slots are the list's.
constexpr ArgForm KeptArgForm(std::optional<NativeId> id, int index, uint64_t slot) {
    if (!id || slot == 0) {
        return ArgForm{};
    }
    const NativeSignature& signature = SignatureOf(*id);
    if (index >= signature.argCount) {
        return ArgForm{};
    }
    const ArgShape& shape = signature.args[index];
    if (shape.kind == ArgKind::Text) {
        return ArgForm{ArgEncoding::Text, 0, 0};
    }
    if (shape.kind == ArgKind::Block) {
        return ArgForm{shape.use == BlockUse::Read ? ArgEncoding::Block : ArgEncoding::WrittenBlock,
                       shape.blockBytes, shape.textSlots};
    }
    return ArgForm{};
}

// Whether a native passes no text and no block: such calls (most of a frame's) are kept by their
// slots alone.
constexpr bool PassesOnlyValues(const NativeSignature& signature) {
    for (int index = 0; index < signature.argCount; ++index) {
        if (signature.args[index].kind == ArgKind::Text ||
            signature.args[index].kind == ArgKind::Block) {
            return false;
        }
    }
    return true;
}

}  // namespace recording
