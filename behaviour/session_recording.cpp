#include "behaviour/session_recording.h"

#include <cstring>
#include <string>

#include "behaviour/ped_info.h"
#include "game/record/recorder.h"
#include "speech/listener.h"
#include "speech/plugin_log.h"

namespace {

// Each frame-loop variable by its name in a recording, read and written through one table.
struct StateField {
    const char* name;
    bool FrameState::*flag;
    int64_t FrameState::*time;
};
const StateField kStateFields[] = {
    {"sprintLatch", &FrameState::sprintLatch, nullptr},
    {"sprintLineTime", nullptr, &FrameState::sprintLineTime},
    {"whoaLatch", &FrameState::whoaLatch, nullptr},
    {"whoaLineTime", nullptr, &FrameState::whoaLineTime},
    {"stopHoldActive", &FrameState::stopHoldActive, nullptr},
    {"stopHoldStart", nullptr, &FrameState::stopHoldStart},
    {"lastInteractTime", nullptr, &FrameState::lastInteractTime},
};
constexpr const char* kTargetPed = "targetPed";

}  // namespace

SessionSnapshot TakeSessionSnapshot(const FrameState& state) {
    SessionSnapshot snapshot;
    for (const StateField& field : kStateFields) {
        const int64_t value =
            field.flag != nullptr ? (state.*field.flag ? 1 : 0) : state.*field.time;
        snapshot.values.push_back(recording::NamedValue{field.name, value});
    }
    snapshot.values.push_back(recording::NamedValue{kTargetPed, targetPed});
    snapshot.antagonizeMark = state.antagonizeMark;
    for (const PedInfo& info : pedInfos) {
        snapshot.peds.push_back(
            recording::PedRecordSnapshot{info.ped, info.flag, info.greetNum, info.antagonizeNum});
    }
    return snapshot;
}

void RestoreSessionSnapshot(const SessionSnapshot& snapshot, FrameState& state) {
    for (const recording::NamedValue& value : snapshot.values) {
        if (std::strcmp(value.name, kTargetPed) == 0) {
            targetPed = static_cast<int32_t>(value.value);
        }
        for (const StateField& field : kStateFields) {
            if (std::strcmp(value.name, field.name) != 0) {
                continue;
            }
            if (field.flag != nullptr) {
                state.*field.flag = value.value != 0;
            } else {
                state.*field.time = value.value;
            }
        }
    }
    state.antagonizeMark = snapshot.antagonizeMark;
    pedInfos.clear();
    for (const recording::PedRecordSnapshot& record : snapshot.peds) {
        pedInfos.push_back(PedInfo{record.ped, record.flag, record.greetNum, record.antagonizeNum});
    }
}

bool StartRecordingSession(const FrameState& state, bool byKey) {
    const SessionSnapshot snapshot = TakeSessionSnapshot(state);
    std::vector<recording::Setting> settings;
    for (const std::array<std::string, 3>& entry : recordSettings.inForce) {
        settings.push_back(
            recording::Setting{entry[0].c_str(), entry[1].c_str(), entry[2].c_str()});
    }
    const recording::NamedText texts[] = {{"antagonizeMark", snapshot.antagonizeMark.c_str()}};
    recording::RecordingStart start;
    start.pluginVersion = BRIMMALOCH_PLUGIN_VERSION;
    start.startedByKey = byKey;
    start.settings = settings.data();
    start.settingCount = settings.size();
    start.values = snapshot.values.data();
    start.valueCount = snapshot.values.size();
    start.texts = texts;
    start.textCount = 1;
    start.peds = snapshot.peds.data();
    start.pedCount = snapshot.peds.size();
    const bool started =
        StartSessionRecording(start, uint64_t{recordSettings.maxMegabytes} * 1024U * 1024U);
    WriteLogLine(started ? "recording the session into Brimmaloch-recordings beside the .asi"
                         : "no recording: Brimmaloch-recordings beside the .asi cannot take a "
                           "new file");
    return started;
}
