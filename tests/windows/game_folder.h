// The game folder a Wine test runs in: its working directory, laid out by the build as a
// player's game folder is (Brimmaloch.asi beside the complete stand-in host, beside the partial
// one, or alone), and the plugin's own log there.
#pragma once

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace wine_test {

inline std::string GameFolder() {
    char path[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, path);
    return std::string(path, length);
}

inline std::string AsiInGameFolder() {
    return GameFolder() + "\\Brimmaloch.asi";
}

// A log the plugin wrote, one entry a line (after the plugin has let go of it).
inline std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Brimmaloch.log in the game folder.
inline std::vector<std::string> PluginLogLines() {
    return ReadLines(GameFolder() + "\\Brimmaloch.log");
}

// Wine's ntdll exports wine_get_version; Windows' does not.
inline bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace wine_test
