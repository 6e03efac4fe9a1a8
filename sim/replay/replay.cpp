/*
 * Compares the calls the plugin makes with those kept in a recording, and puts recorded calls into
 * words for messages. Matching goes from the hash and argument count to each argument's form and
 * then to the bytes or text behind it, reading the live call's memory in place and stopping at the
 * first difference. Describing uses only the recorded copy, so it follows no address of the
 * game's. The version warning stands apart from both and looks only at the recording's start.
 */
#include "sim/replay/replay.h"

#include <cstdio>
#include <cstring>

#include "game/native_list.h"
#include "game/record/call_form.h"
#include "game/record/frame_entries.h"
#include "plugin/recorded_session.h"
#include "sim/world/call_decoding.h"
#include "sim/world/hex.h"

namespace sim {
namespace {

using recording::ArgEncoding;

// The largest block the plugin hands the game, by the native list.
constexpr std::size_t LargestNativeBlock() {
    std::size_t largest = 0;
    for (const NativeSignature& signature : native_words::kNativeSignatures) {
        for (int i = 0; i < signature.argCount; ++i) {
            if (signature.args[i].blockBytes > largest) {
                largest = signature.args[i].blockBytes;
            }
        }
    }
    return largest;
}
// Worked out at compile time, so a larger block in the signature table raises the limit for
// HexBytes with no other change.
constexpr std::size_t kLargestNativeBlock = LargestNativeBlock();

// A block's bytes, whole up to the largest the plugin hands the game, so that two blocks that
// differ never read the same in a divergence.
std::string HexBytes(const std::vector<uint8_t>& bytes) {
    std::string text;
    // Room for a blank, two hex digits and the closing zero; the first byte goes without the
    // blank.
    char digits[4];
    const std::size_t shown =
        bytes.size() < kLargestNativeBlock ? bytes.size() : kLargestNativeBlock;
    for (std::size_t i = 0; i < shown; ++i) {
        std::snprintf(digits, sizeof digits, "%s%02X", i == 0 ? "" : " ", bytes[i]);
        text += digits;
    }
    return text + (shown < bytes.size() ? " ..." : "");
}

std::string DescribeArg(const RecordedArg& arg) {
    switch (arg.encoding) {
        case ArgEncoding::Value: {
            // A 32-bit value as the log shows it; a whole 64-bit slot in hex.
            if ((arg.value >> 32) == 0) {
                // The casts take the low half as a signed number: a slot of 0x00000000FFFFFFFF
                // reads -1, while one with any high bit set goes to the hex branch.
                return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(arg.value)));
            }
            return Hex(arg.value, HexDigits::Upper);
        }
        case ArgEncoding::Text:
            return "\"" + arg.text + "\"";
        case ArgEncoding::Block:
        case ArgEncoding::WrittenBlock: {
            std::string text =
                "block[" + std::to_string(arg.block.size()) + "]{" + HexBytes(arg.block) + "}";
            // The slot texts follow the braces in slot order, because the slots' own bytes show
            // only zeros there. A null slot and an empty text read differently.
            for (const std::optional<std::string>& slotText : arg.slotTexts) {
                text += slotText ? " \"" + *slotText + "\"" : " (null)";
            }
            return text;
        }
    }
    return "?";
}

}  // namespace

std::string DescribeRecordedCall(const RecordedCall& call) {
    std::string text = NativeName(call.hash) + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        text += (i == 0 ? "" : ", ") + DescribeArg(call.args[i]);
    }
    return text + ")";
}

namespace {

// Takes the slot's value as an address without checking it. The result may be followed only when
// the argument's form is a text or a block; for a plain value it means nothing.
const uint8_t* AddressOf(const NativeCall& call, int index) {
    return reinterpret_cast<const uint8_t*>(
        static_cast<uintptr_t>(call.args[static_cast<std::size_t>(index)]));
}

// Whether the block argument the plugin passes is the recorded one: its bytes, the text slots
// (kept zero in the recording) by their texts.
bool BlockMatches(const uint8_t* address, uint32_t size, uint64_t textSlots,
                  const RecordedArg& expected) {
    // Sizes must agree before any bytes are compared, since the reads below run to `size` on both
    // sides.
    if (expected.block.size() != size || expected.textSlots != textSlots) {
        return false;
    }
    if (textSlots == 0) {
        return std::memcmp(address, expected.block.data(), size) == 0;
    }
    std::size_t textIndex = 0;
    for (uint32_t at = 0; at < size; at += 8) {
        const uint32_t slotIndex = at / 8;
        // The last slot may be short: a block of 20 bytes is compared as 8, 8 and 4.
        const std::size_t length = size - at < 8 ? size - at : 8;
        if (!recording::IsTextSlot(textSlots, size, slotIndex)) {
            if (std::memcmp(address + at, expected.block.data() + at, length) != 0) {
                return false;
            }
            continue;
        }
        if (textIndex >= expected.slotTexts.size()) {
            return false;
        }
        const char* text = recording::SlotText(address, slotIndex);
        const std::optional<std::string>& recorded = expected.slotTexts[textIndex++];
        // A null slot matches only a recorded null, not an empty text. The first test also makes
        // sure both sides are there before they are compared.
        if ((text == nullptr) != !recorded || (text != nullptr && *recorded != text)) {
            return false;
        }
    }
    // Recorded texts left over mean the recording had more text slots than the live block.
    return textIndex == expected.slotTexts.size();
}

}  // namespace

bool MatchesRecordedCall(const NativeCall& call, const RecordedCall& expected) {
    const int count =
        call.argCount < recording::kMaxCallArgs ? call.argCount : recording::kMaxCallArgs;
    if (call.hash != expected.hash || expected.args.size() != static_cast<std::size_t>(count)) {
        return false;
    }
    const std::optional<NativeId> id = NativeIdOf(call.hash);
    for (int index = 0; index < count; ++index) {
        const RecordedArg& arg = expected.args[static_cast<std::size_t>(index)];
        const uint64_t slot = call.args[static_cast<std::size_t>(index)];
        const recording::ArgForm kept = recording::KeptArgForm(id, index, slot);
        // From here on both sides have the same form, so the field of `arg` read below is the one
        // that form fills.
        if (arg.encoding != kept.encoding) {
            return false;
        }
        const uint8_t* address = AddressOf(call, index);
        switch (kept.encoding) {
            case ArgEncoding::Value:
                if (arg.value != slot) {
                    return false;
                }
                break;
            case ArgEncoding::Text:
                // Compares up to the live text's closing zero, without copying it.
                if (arg.text != reinterpret_cast<const char*>(address)) {
                    return false;
                }
                break;
            case ArgEncoding::Block:
            case ArgEncoding::WrittenBlock:
                if (!BlockMatches(address, kept.blockBytes, kept.textSlots, arg)) {
                    return false;
                }
                break;
        }
    }
    return true;
}

std::optional<std::string> PluginVersionWarning(const RecordingReader& reader) {
    const std::string& recorded = reader.Start().pluginVersion;
    const std::string playing = PlayedPluginVersion();
    // A file with no version was not made by the plugin (a test's, a tool's): nothing to compare.
    if (recorded.empty() || recorded == playing) {
        return std::nullopt;
    }
    return reader.Name() + " was recorded by Brimmaloch " + recorded + "; this is Brimmaloch " +
           playing + ", whose calls may differ";
}

}  // namespace sim
