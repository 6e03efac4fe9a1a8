#include "speech/plugin_log.h"

#include "game/platform.h"

PluginLogSwitches pluginLogSwitches;

void WriteLogLine(std::string_view line) {
    if (pluginLogSwitches.writing) {
        WritePluginLogLine(line.data(), line.size());
    }
}

void CopyTraceToLog(const char* label, std::string_view value) {
    LogLineText line;
    WriteLogLine(line.Add("trace: ").Add(label).Add(value));
}
