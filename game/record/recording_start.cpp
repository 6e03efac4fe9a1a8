/*
 * Turns a StartRecord into the payload of a Start chunk and back. PutStart writes the fields one
 * after another with nothing between them to say which is which, so TakeStart has to read them in
 * the same order and with the same codings. Each list goes as a count followed by its items. The
 * small Take... helpers return false at the first value that cannot be read, and TakeStart passes
 * that on with the problem left in the source.
 */
#include "game/record/recording_start.h"

namespace recording {

// A sink that is too small shows only in its overflowed flag, so the caller has to check that
// before using the bytes.
void PutStart(ByteSink& sink, const StartRecord& start) {
    PutText(sink, start.pluginVersion.data(), start.pluginVersion.size());
    PutByte(sink, start.startedByKey ? 1 : 0);
    PutVarint(sink, start.settings.size());
    for (const Setting& setting : start.settings) {
        PutText(sink, setting.section.data(), setting.section.size());
        PutText(sink, setting.key.data(), setting.key.size());
        PutText(sink, setting.value.data(), setting.value.size());
    }
    PutVarint(sink, start.values.size());
    for (const auto& [name, value] : start.values) {
        PutText(sink, name.data(), name.size());
        // Zigzag keeps small negative numbers short: -1 is coded as 1 and takes one byte, where
        // its plain 64-bit pattern would take ten.
        PutVarint(sink, ZigZag(value));
    }
    PutVarint(sink, start.texts.size());
    for (const auto& [name, value] : start.texts) {
        PutText(sink, name.data(), name.size());
        PutText(sink, value.data(), value.size());
    }
    PutVarint(sink, start.peds.size());
    for (const PedRecord& record : start.peds) {
        PutVarint(sink, ZigZag(record.ped));
        PutByte(sink, record.flag ? 1 : 0);
        PutVarint(sink, ZigZag(record.greetNum));
        PutVarint(sink, ZigZag(record.antagonizeNum));
    }
}

namespace {

// A text as a string; a null address reads as "".
bool TakeString(ByteSource& source, std::string& text) {
    const uint8_t* bytes = nullptr;
    std::size_t length = 0;
    bool isNull = false;
    if (!TakeText(source, bytes, length, isNull)) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(bytes), length);
    return true;
}

bool TakeZigZag(ByteSource& source, int64_t& value) {
    uint64_t coded = 0;
    if (!TakeVarint(source, coded)) {
        return false;
    }
    value = UnZigZag(coded);
    return true;
}

bool TakeFlag(ByteSource& source, bool& flag) {
    uint8_t byte = 0;
    if (!TakeByte(source, byte)) {
        return false;
    }
    flag = byte != 0;
    return true;
}

bool TakePed(ByteSource& source, PedRecord& record) {
    int64_t ped = 0;
    int64_t greetNum = 0;
    int64_t antagonizeNum = 0;
    if (!TakeZigZag(source, ped) || !TakeFlag(source, record.flag) ||
        !TakeZigZag(source, greetNum) || !TakeZigZag(source, antagonizeNum)) {
        return false;
    }
    // PutStart widened these from int32_t, so narrowing them loses nothing it wrote.
    record.ped = static_cast<int32_t>(ped);
    record.greetNum = static_cast<int32_t>(greetNum);
    record.antagonizeNum = static_cast<int32_t>(antagonizeNum);
    return true;
}

}  // namespace

// On false, start may be partly filled with what was read before the failure.
bool TakeStart(ByteSource& source, StartRecord& start) {
    std::size_t count = 0;
    // The 3 is the least a setting takes, a length byte for each of its texts. With 10 bytes left,
    // a count of 4 is refused before resize makes room for it.
    if (!TakeString(source, start.pluginVersion) || !TakeFlag(source, start.startedByKey) ||
        !TakeSize(source, 3, count)) {
        return false;
    }
    start.settings.resize(count);
    for (Setting& setting : start.settings) {
        if (!TakeString(source, setting.section) || !TakeString(source, setting.key) ||
            !TakeString(source, setting.value)) {
            return false;
        }
    }
    if (!TakeSize(source, 2, count)) {
        return false;
    }
    start.values.resize(count);
    for (auto& [name, value] : start.values) {
        if (!TakeString(source, name) || !TakeZigZag(source, value)) {
            return false;
        }
    }
    if (!TakeSize(source, 2, count)) {
        return false;
    }
    start.texts.resize(count);
    for (auto& [name, value] : start.texts) {
        if (!TakeString(source, name) || !TakeString(source, value)) {
            return false;
        }
    }
    // A ped takes at least four bytes: three varints and the flag.
    if (!TakeSize(source, 4, count)) {
        return false;
    }
    start.peds.assign(count, PedRecord{});
    for (PedRecord& record : start.peds) {
        if (!TakePed(source, record)) {
            return false;
        }
    }
    if (!AtEnd(source)) {
        source.problem = ReadProblem::None;
        source.problemAt = source.at;
        return false;
    }
    return true;
}

}  // namespace recording
