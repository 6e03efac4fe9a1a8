// The game folder a Wine test runs in: its working directory, laid out by the build as a
// player's game folder is (Brimmaloch.asi beside the complete stand-in host, beside the partial
// one, or alone).
#pragma once

#include <windows.h>

#include <string>

namespace wine_test {

inline std::string GameFolder() {
    char path[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, path);
    return std::string(path, length);
}

inline std::string AsiInGameFolder() {
    return GameFolder() + "\\Brimmaloch.asi";
}

// Wine's ntdll exports wine_get_version; Windows' does not.
inline bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace wine_test
