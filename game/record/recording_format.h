// The words of a .bmrec recording, shared by the plugin's writer and the simulator's reader:
// the magic and version at the start, the chunk types, the operations of a frame chunk, the
// limits both sides hold a file to, and the checksum every chunk ends with.
// docs/recording-format.md describes the layout byte by byte; recording_bytes.h codes it.
//
// All numbers are little-endian. Most are LEB128 varints (seven bits a byte, low bits first), so
// that the handles, counts and clock steps a frame repeats cost a byte or two.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace recording {

// 0x89 stops tools that take the file for text; the CR LF shows a transfer that rewrote line ends.
inline constexpr std::array<uint8_t, 8> kMagic = {0x89, 'B', 'M', 'R', 'E', 'C', '\r', '\n'};
// Raised whenever a reader of the previous version would misread the file. Version 2 added
// ScriptStart; a version 1 file is still read (a restart there is a settings read opening a
// frame).
inline constexpr uint16_t kVersion = 2;
inline constexpr uint16_t kOldestReadVersion = 1;
// The magic, the version (2 bytes) and two bytes kept zero.
inline constexpr std::size_t kHeaderSize = 12;

// A chunk is: type (1 byte), payload length (varint), payload, CRC-32 of all that (4 bytes).
enum class ChunkType : uint8_t {
    Start = 'S',  // first: the plugin's version, its settings and its state
    Frame = 'F',  // one game frame, from one wait for the next frame to the next
    End = 'E',    // last, when the recording stopped in order: why it stopped
};
inline constexpr uint32_t kMaxChunkPayload = 16U * 1024U * 1024U;
inline constexpr std::size_t kChunkChecksumSize = 4;
// What one frame may hold: far more than the plugin's few hundred calls.
inline constexpr std::size_t kMaxCallsPerFrame = 4096;
inline constexpr std::size_t kMaxFrameBlockBytes = std::size_t{4} * 1024U * 1024U;
// What one call may pass: the host takes at most this many argument slots, and the largest block
// the plugin hands the game is a few hundred bytes.
inline constexpr int kMaxCallArgs = 8;
inline constexpr uint32_t kMaxBlockBytes = 4096;
// A block's text slots are a 64-bit mask: slots past the 64th are never texts.
inline constexpr uint32_t kMaxTextSlots = 64;

// The plugin's own keys in a Key entry, one bit each.
inline constexpr uint32_t kToggleKeyBit = 1;
inline constexpr uint32_t kReloadKeyBit = 2;
inline constexpr uint32_t kRecordKeyBit = 4;
inline constexpr uint32_t kAllKeyBits = kToggleKeyBit | kReloadKeyBit | kRecordKeyBit;

// How a read of Brimmaloch.ini went, in a SettingsFile entry: SettingsFileRead's values
// (game/platform.h), the last of them the highest.
inline constexpr uint8_t kLastSettingsOutcome = 3;

// What happened in a frame, in the order the plugin saw it.
enum class FrameOp : uint8_t {
    Call = 1,          // one native call: flags, then what differs from the previous frame's call
    Repeat = 2,        // count: that many calls exactly as the previous frame made them
    Random = 3,        // the draw's bound (varint) and the random device's value (4 bytes)
    Clock = 4,         // a steady-clock reading: the change of its step (zigzag varint)
    Key = 5,           // the plugin's own keys pressed since the last frame (varint of the
                       // k...KeyBit bits)
    SettingsFile = 6,  // Brimmaloch.ini read again: outcome (u8), length (varint), the text
    ScriptStart = 7,   // the host started the script again from the top (a story load)
};
inline constexpr FrameOp kLastFrameOp = FrameOp::ScriptStart;

// Flags of a Call: which parts are the previous frame's call at the same place in its frame.
inline constexpr uint8_t kSameHash = 0x01;
inline constexpr uint8_t kSameArgs = 0x02;
inline constexpr uint8_t kSameResult = 0x04;
inline constexpr uint8_t kSameWrites = 0x08;
inline constexpr uint8_t kKnownCallFlags = 0x0F;

// How one argument is kept.
enum class ArgEncoding : uint8_t {
    Value = 0,         // the slot (varint); also a text or block passed as a null address
    Text = 1,          // the text's contents (length + 1 as a varint, then the bytes)
    Block = 2,         // a block the game reads: its length and contents
    WrittenBlock = 3,  // a block the game writes into: as Block, and its new bytes after the call
};

// Why a recording stopped, in the End chunk.
enum class EndReason : uint8_t {
    Unloaded = 0,       // the game unloaded the plugin
    Stopped = 1,        // the player pressed the record key
    SizeLimit = 2,      // the file reached MaxMegabytes
    FrameTooLarge = 3,  // one frame held more than the recorder keeps for a frame
    FellBehind = 4,     // the file took chunks more slowly than the frames made them
};
inline constexpr EndReason kLastEndReason = EndReason::FellBehind;

// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320), continued from `crc`.
namespace detail {
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}
inline constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();
}  // namespace detail

inline uint32_t Crc32(const uint8_t* bytes, std::size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc = detail::kCrcTable[(crc ^ bytes[i]) & 0xFFU] ^ (crc >> 8);
    }
    return ~crc;
}

inline uint64_t ZigZag(int64_t value) {
    const auto bits = static_cast<uint64_t>(value);
    // All ones for a negative value, as an arithmetic shift by 63 would give.
    return (bits << 1) ^ (uint64_t{0} - (bits >> 63));
}
inline int64_t UnZigZag(uint64_t value) {
    return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1U);
}

}  // namespace recording
