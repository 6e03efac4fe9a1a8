#include "sim/host/game_answers.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace sim {

SettingsFileRead ScenarioAnswers::ReadSettingsFile(std::string& text, std::size_t maxBytes) {
    text.clear();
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

// A fresh log at every load of the library, as the game's file is.
bool ScenarioAnswers::OpenPluginLog() {
    folder.log.clear();
    folder.logOpen = !folder.logUnopenable;
    return folder.logOpen;
}

void ScenarioAnswers::WritePluginLogLine(std::string_view line) {
    if (folder.logOpen) {
        folder.log.emplace_back(line);
    }
}

void ScenarioAnswers::ClosePluginLog() {
    folder.logOpen = false;
}

bool ScenarioAnswers::CreateRecordingFile() {
    if (folder.disk.refusesNewFiles) {
        return false;
    }
    folder.recordings.emplace_back();
    folder.recordingOpen = true;
    return true;
}

bool ScenarioAnswers::AppendRecordingFile(const uint8_t* bytes, std::size_t size) {
    if (!folder.recordingOpen) {
        return false;
    }
    stalledNanos_ += folder.disk.stallNanos;
    if (folder.disk.room) {
        if (*folder.disk.room < size) {
            return false;
        }
        *folder.disk.room -= size;
    }
    folder.recordings.back().append(reinterpret_cast<const char*>(bytes), size);
    return true;
}

void ScenarioAnswers::CloseRecordingFile() {
    folder.recordingOpen = false;
}

}  // namespace sim
