/*
 * Turns the frame loop's state into the start record of a recording and back, and opens, ends and
 * reports recordings. A start logs any stop still untold, takes the snapshot, opens the file with
 * it and only then begins recording. A stop is either asked for through StopRecordingSession or
 * made by the recorder itself and picked up by ReportRecorderStop; LogStop words both. Snapshot
 * and restore share one table of fields, which keeps their names in step.
 */
#include "behaviour/session_recording.h"

#include <cstring>
#include <string>

#include "behaviour/ped_info.h"
#include "behaviour/title_cards.h"
#include "speech/listener.h"
#include "speech/plugin_log.h"

namespace {

// Each frame-loop variable by its name in a recording, read and written through one table.
struct StateField {
    const char* name;
    // Each row sets exactly one of the two pointers. Users test flag and otherwise go through time
    // unchecked, so a row with neither would dereference a null member pointer.
    bool FrameState::*flag;
    int64_t FrameState::*time;
};
// A new bool or int64_t in FrameState needs a row here, or snapshots leave it out and a restore
// does not set it. The antagonize mark is text and is handled apart from the table.
const StateField kStateFields[] = {
    {"sprintLatch", &FrameState::sprintLatch, nullptr},
    {"sprintLineTime", nullptr, &FrameState::sprintLineTime},
    {"whoaLatch", &FrameState::whoaLatch, nullptr},
    {"whoaLineTime", nullptr, &FrameState::whoaLineTime},
    {"stopHoldActive", &FrameState::stopHoldActive, nullptr},
    {"stopHoldStart", nullptr, &FrameState::stopHoldStart},
    {"lastInteractTime", nullptr, &FrameState::lastInteractTime},
};
// These keys share the value list with the names in the table, so none may repeat a field's name.
constexpr const char* kTargetPed = "targetPed";
constexpr const char* kAntagonizeMark = "antagonizeMark";
constexpr const char* kSadieOn = "sadieOn";

// The two parts are joined as they are: `what` ends in a space when a path follows, and `where` is
// empty when there is none.
void LogFailure(const char* what, const char* where) {
    LogLineText line;
    line.Add("recording failed: ").Add(what).Add(where);
    const char* reason = RecorderFile().reason;
    WriteLogLine(reason[0] != '\0' ? line.Add(": ").Add(reason) : line);
}

// What the log says of a recording that ended. False when its file may not hold what it should.
// `role`: what the player stopped it with, "record key" or "record buttons".
bool LogStop(const RecorderStop& stop, const char* role = "record key") {
    LogLineText line;
    // Tested before the reason, so a failed write is reported as such whatever ended the
    // recording, and it is the one case that returns false.
    if (stop.fileFailed) {
        line.Add("recording failed: writing ").Add(RecorderFile().path).Add(" failed");
        if (RecorderFile().reason[0] != '\0') {
            line.Add(" (").Add(RecorderFile().reason).Add(")");
        }
        WriteLogLine(line.Add("; it keeps the first ").AddNumber(stop.framesKept).Add(" frames"));
        return false;
    }
    switch (stop.reason) {
        case recording::EndReason::Unloaded:
            line.Add("recording closed at unload: ");
            break;
        case recording::EndReason::Stopped:
            // The one message that uses `role`; for the other reasons the argument has no effect.
            line.Add(role).Add(": recording stopped: ");
            break;
        case recording::EndReason::SizeLimit:
            line.Add("recording stopped: it reached [Record] MaxMegabytes: ");
            break;
        case recording::EndReason::FrameTooLarge:
            line.Add("recording stopped: a frame held more than the recorder keeps: ");
            break;
        case recording::EndReason::FellBehind:
            line.Add("recording stopped: writing the file fell behind the game: ");
            break;
    }
    // "... <path> keeps 42 frames"
    WriteLogLine(
        line.Add(RecorderFile().path).Add(" keeps ").AddNumber(stop.framesKept).Add(" frames"));
    return true;
}

// The frame loop's variables and the target, as a recording starts with them; no records.
recording::StartRecord SnapshotOf(const FrameState& state, int32_t target) {
    recording::StartRecord start;
    for (const StateField& field : kStateFields) {
        // Flags are stored as 0 or 1, so flags and times fit the same list of 64-bit values.
        const int64_t value =
            field.flag != nullptr ? (state.*field.flag ? 1 : 0) : state.*field.time;
        start.values.emplace_back(field.name, value);
    }
    start.values.emplace_back(kTargetPed, target);
    start.texts.emplace_back(kAntagonizeMark, state.antagonizeMark);
    return start;
}

}  // namespace

recording::StartRecord TakeSessionSnapshot(const FrameState& state) {
    recording::StartRecord start = SnapshotOf(state, targetPed);
    start.peds.reserve(pedInfos.size());
    // Copied in order, so a restore gives each ped the same record index again.
    for (const PedInfo& info : pedInfos) {
        start.peds.push_back({info.ped, info.flag, info.greetNum, info.antagonizeNum});
    }
    return start;
}

recording::StartRecord FirstStartSnapshot() {
    // Built from a default FrameState and target 0, without reading the live session: flags and
    // times are 0, the mark is empty and there are no ped records.
    return SnapshotOf(FrameState{}, 0);
}

void RestoreSessionSnapshot(const recording::StartRecord& start, FrameState& state) {
    // Unknown names are skipped, and a field the record does not name keeps what `state` already
    // holds. Ped records, by contrast, are replaced as a whole further down.
    for (const auto& [name, value] : start.values) {
        if (name == kTargetPed) {
            targetPed = static_cast<int32_t>(value);
        }
        for (const StateField& field : kStateFields) {
            if (name != field.name) {
                continue;
            }
            if (field.flag != nullptr) {
                state.*field.flag = value != 0;
            } else {
                state.*field.time = value;
            }
        }
    }
    for (const auto& [name, value] : start.texts) {
        if (name == kAntagonizeMark) {
            state.antagonizeMark = value;
        }
    }
    // Ends the validity of any PedInfo reference taken before.
    pedInfos.clear();
    for (const recording::PedRecord& record : start.peds) {
        pedInfos.push_back({record.ped, record.flag, record.greetNum, record.antagonizeNum});
    }
}

std::optional<bool> SadieOnAtStart(const recording::StartRecord& start) {
    // Only a start by key stores this value, so an empty result means the record does not say,
    // which differs from a stored 0 for switched off.
    for (const auto& [name, value] : start.values) {
        if (name == kSadieOn) {
            return value != 0;
        }
    }
    return std::nullopt;
}

// Always outside a recording: the card names where the log is, which a replay cannot know.
void ShowRecordingFailedCard() {
    LogLineText card;
    card.Add(kRecordingFailedCardLead).Add(LogPointerForCard());
    ShowBrimmalochCard(card.text);  // the line's unused rest is zero
}

bool StartRecordingSession(const FrameState& state, bool byKey, bool sadieOn) {
    // A running recording is left as it is and counts as success; the arguments are then ignored
    // and no card is shown.
    if (recorderActive) {
        return true;
    }
    // A stop the recorder made itself is told while its file is still the one the log names.
    ReportRecorderStop();
    recording::StartRecord start = TakeSessionSnapshot(state);
    if (byKey) {
        start.values.emplace_back(kSadieOn, sadieOn ? 1 : 0);
    }
    start.pluginVersion = BRIMMALOCH_PLUGIN_VERSION;
    start.startedByKey = byKey;
    for (const std::array<std::string, 3>& entry : recordSettings.inForce) {
        start.settings.push_back(recording::Setting{entry[0], entry[1], entry[2]});
    }
    // Widened before multiplying, so the product is worked out in 64 bits: 4096 megabytes are
    // 4,294,967,296 bytes, one more than 32 bits can hold.
    const RecorderOpen open =
        OpenSessionRecording(start, uint64_t{recordSettings.maxMegabytes} * 1024U * 1024U);
    switch (open) {
        case RecorderOpen::Ready:
            break;
        case RecorderOpen::StartTooLarge:
            LogFailure("the plugin's state is larger than a recording's start holds", "");
            break;
        case RecorderOpen::NoFile:
            LogFailure("no new file can be made in ", RecorderFile().path);
            break;
        case RecorderOpen::WriteFailed:
            LogFailure("nothing can be written to ", RecorderFile().path);
            break;
    }
    if (open != RecorderOpen::Ready) {
        // Without the key, the caller has to show the card: MainLoop waits until its title card is
        // up.
        if (byKey) {
            ShowRecordingFailedCard();
        }
        return false;
    }
    if (byKey) {
        // Shown before BeginSessionRecording, so the card comes ahead of the recorded session.
        ShowBrimmalochCard(kRecordingCard);
    }
    BeginSessionRecording();
    WriteLogLine(LogLineText().Add("recording the session into ").Add(RecorderFile().path));
    return true;
}

bool StopRecordingSession(recording::EndReason reason, const char* role) {
    // A stop the recorder made itself in the last frame is told first (the unload comes before
    // the next frame would tell it).
    ReportRecorderStop();
    const RecorderStop stop = StopSessionRecording(reason);
    // Having nothing to stop counts as success and logs nothing; otherwise the result is
    // LogStop's, false when writing the file failed.
    return !stop.stopped || LogStop(stop, role);
}

void NoteScriptStartInRecording() {
    if (!recorderActive) {
        return;
    }
    // Marks the new script start inside the running recording; no second snapshot is taken.
    RecordScriptStart();
    WriteLogLine(
        LogLineText().Add("the recording goes on in the same file, ").Add(RecorderFile().path));
}

bool ReportRecorderStop() {
    const RecorderStop stop = TakeRecorderStop();
    if (stop.stopped) {
        LogStop(stop);
    }
    // Tells whether there was a stop to report, not whether its file is whole: LogStop's result is
    // dropped here.
    return stop.stopped;
}
