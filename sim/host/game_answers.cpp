#include "sim/host/game_answers.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace sim {

// A file of exactly maxBytes is still read; text stays empty for every result but Read.
SettingsFileRead ScenarioAnswers::ReadSettingsFile(const World& world, std::string& text,
                                                   std::size_t maxBytes) {
    text.clear();
    // A scenario's Brimmaloch.ini, as the game's folder holds it now.
    if (const std::optional<SettingsFile>& file = world.state.settingsFile) {
        // A scenario's file that cannot be read ends the search: the folder's own text and path
        // are not tried.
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
    // On failure file_size gives the largest uintmax_t, so this check must come before the limit,
    // which would call the file too large.
    if (error) {
        return SettingsFileRead::Unreadable;
    }
    if (size > maxBytes) {
        return SettingsFileRead::TooLarge;
    }
    // Binary, because a text stream on Windows shortens CR LF and the read would then fall short
    // of the size.
    std::ifstream file(path, std::ios::binary);
    text.resize(static_cast<std::size_t>(size));
    // A file that did not open fails here too.
    if (!file.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        text.clear();
        return SettingsFileRead::Unreadable;
    }
    return SettingsFileRead::Read;
}

// The log this process made goes on (the host's reload of the library); else a new one, emptied,
// in the local app data folder when the game's folder cannot be written or the log cannot be made
// there.
PluginLogOpening ScenarioAnswers::OpenPluginLog() {
    PluginLogOpening opening;
    opening.goesOn = folder.logMade;
    if (!folder.logMade) {
        folder.log.clear();
        folder.logBytes = 0;
        folder.logMade = true;
        folder.logInLocalAppData = folder.readOnly || folder.logUnopenable;
        if (folder.logUnopenable && !folder.readOnly) {
            SetStatusText(opening.movedBecause,
                          "a folder named Brimmaloch.log is in the way, error 5");
        }
    }
    opening.inLocalAppData = folder.logInLocalAppData;
    opening.open = folder.logOpen = true;
    opening.bytesBefore = folder.logBytes;
    return opening;
}

// The log just made in the game's folder took no line: it goes, and one is made in the local app
// data folder.
PluginLogOpening ScenarioAnswers::MovePluginLog() {
    PluginLogOpening opening;
    folder.log.clear();
    folder.logBytes = 0;
    folder.logOpen = false;
    if (folder.logInLocalAppData) {
        folder.logMade = false;
        return opening;
    }
    folder.logInLocalAppData = true;
    SetStatusText(opening.movedBecause, "the disk is full, error 112");
    opening.inLocalAppData = true;
    opening.open = folder.logOpen = true;
    return opening;
}

bool ScenarioAnswers::WritePluginLogLine(std::string_view line) {
    if (!folder.logOpen || (folder.logDiskFull && !folder.logInLocalAppData)) {
        return false;
    }
    folder.log.emplace_back(line);
    folder.logBytes += line.size() + 2;
    return true;
}

void ScenarioAnswers::ClosePluginLog() {
    folder.logOpen = false;
}

// Beside the settings file the simulator was given.
const char* ScenarioAnswers::FindMisnamedSettingsFile() const {
    std::error_code error;
    if (folder.settingsPath.empty() || folder.settingsText) {
        return nullptr;
    }
    for (const char* extension : {".txt", ".ini"}) {
        if (std::filesystem::is_regular_file(folder.settingsPath + extension, error)) {
            return extension[1] == 't' ? "Brimmaloch.ini.txt" : "Brimmaloch.ini.ini";
        }
    }
    return nullptr;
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
    // Numbered by its place in the list, from 1; a file removed at its close frees its number for
    // the next.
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
