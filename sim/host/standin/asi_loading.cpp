/*
 * Loads a plugin, finds the driver table of the script host that came in with it, and converts
 * Unix paths for Windows.
 */
#include "sim/host/standin/asi_loading.h"

namespace standin {

HMODULE LoadAsi(const std::string& path) {
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadedHost() {
    return GetModuleHandleA("ScriptHookRDR2.dll");
}

const StandinDriver* LoadedStandin() {
    const HMODULE host = LoadedHost();
    if (host == nullptr) {
        return nullptr;
    }
    const auto table = reinterpret_cast<StandinDriverTableFunction>(
        reinterpret_cast<void*>(GetProcAddress(host, "StandinDriverTable")));
    return table != nullptr ? table() : nullptr;
}

std::string WindowsPath(std::string path) {
    // "/home/a/x.asi" becomes "Z:\home\a\x.asi"; a relative "game/x.asi" gets no drive and becomes
    // "game\x.asi".
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

}  // namespace standin
