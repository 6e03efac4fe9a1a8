#include "sim/host/game_answers.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace sim {

SettingsFileRead ScenarioAnswers::ReadSettingsFile(const World& world, std::string& text,
                                                   std::size_t maxBytes) {
    text.clear();
    // A scenario's Brimmaloch.ini, as the game's folder holds it now.
    if (const std::optional<SettingsFile>& file = world.state.settingsFile) {
        if (file->read != SettingsFileRead::Read) {
            return file->read;
        }
        if (file->text.size() > maxBytes) {
            return SettingsFileRead::TooLarge;
        }
        text = file->text;
        return SettingsFileRead::Read;
    }
    if (folder.settingsText) {
        if (folder.settingsText->size() > maxBytes) {
            return SettingsFileRead::TooLarge;
        }
        text = *folder.settingsText;
        return SettingsFileRead::Read;
    }
    const std::string& path = folder.settingsPath;
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) {
        return SettingsFileRead::Missing;
    }
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        return SettingsFileRead::Unreadable;
    }
    if (size > maxBytes) {
        return SettingsFileRead::TooLarge;
    }
    std::ifstream file(path, std::ios::binary);
    text.resize(static_cast<std::size_t>(size));
    if (!file.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        text.clear();
        return SettingsFileRead::Unreadable;
    }
    return SettingsFileRead::Read;
}

// The log this process made goes on (the host's reload of the library); else a new one, emptied.
PluginLogOpening ScenarioAnswers::OpenPluginLog() {
    PluginLogOpening opening;
    opening.goesOn = folder.logMade;
    if (!folder.logMade) {
        if (folder.logUnopenable) {
            return opening;
        }
        folder.log.clear();
        folder.logBytes = 0;
        folder.logMade = true;
        opening.inLocalAppData = folder.readOnly;
    }
    opening.open = folder.logOpen = true;
    opening.bytesBefore = folder.logBytes;
    return opening;
}

void ScenarioAnswers::WritePluginLogLine(std::string_view line) {
    if (folder.logOpen) {
        folder.log.emplace_back(line);
        folder.logBytes += line.size() + 2;
    }
}

void ScenarioAnswers::ClosePluginLog() {
    folder.logOpen = false;
}

bool ScenarioAnswers::CreateRecordingFile(RecordingFileStatus& status) {
    const std::string recordings = std::string(folder.FilesFolder()) + "/Brimmaloch-recordings";
    if (folder.disk.refusesNewFiles) {
        SetStatusText(status.path, recordings.c_str());
        SetStatusText(status.reason, "access is denied");
        return false;
    }
    folder.recordings.emplace_back();
    folder.recordingOpen = true;
    folder.recordingWritten = false;
    const std::string path =
        recordings + "/recording-" + std::to_string(folder.recordings.size()) + ".bmrec";
    SetStatusText(status.path, path.c_str());
    return true;
}

bool ScenarioAnswers::AppendRecordingFile(const uint8_t* bytes, std::size_t size,
                                          RecordingFileStatus& status) {
    if (!folder.recordingOpen) {
        SetStatusText(status.reason, "the file is closed");
        return false;
    }
    stalledNanos_ += folder.disk.stallNanos;
    status.writtenBeforeFailure = 0;
    if (folder.disk.room) {
        if (*folder.disk.room < size) {
            // As a real disk fills: what fits is written, then the write fails.
            const std::size_t fits = static_cast<std::size_t>(*folder.disk.room);
            folder.recordings.back().append(reinterpret_cast<const char*>(bytes), fits);
            *folder.disk.room = 0;
            status.writtenBeforeFailure = fits;
            SetStatusText(status.reason, "there is not enough space on the disk");
            return false;
        }
        *folder.disk.room -= size;
    }
    folder.recordings.back().append(reinterpret_cast<const char*>(bytes), size);
    folder.recordingWritten = true;
    return true;
}

bool ScenarioAnswers::CloseRecordingFile(RecordingFileStatus& /*status*/) {
    folder.recordingOpen = false;
    // A file whose first write failed holds no recording: the platform removes it.
    if (!folder.recordingWritten && !folder.recordings.empty()) {
        folder.recordings.pop_back();
    }
    return true;
}

}  // namespace sim
