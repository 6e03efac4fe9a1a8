// The process's standard output, collected line by line while the plugin runs. The plugin writes
// its trace with its own copy of the C++ runtime, but through the one C runtime (msvcrt) of the
// process, so moving that runtime's descriptor 1 to a file catches every line it writes.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace standin {

class TraceCapture {
public:
    using LineSink = std::function<void(const std::string& line)>;

    explicit TraceCapture(LineSink sink) : sink_(std::move(sink)) {}
    ~TraceCapture() { Stop(); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    bool Start();
    // Hands every complete line written since the last call to the sink.
    void Collect();
    void Stop();
    bool Active() const { return readHandle_ != INVALID_HANDLE_VALUE; }

private:
    LineSink sink_;
    HANDLE readHandle_ = INVALID_HANDLE_VALUE;
    int savedStdout_ = -1;
    std::string partial_;
};

}  // namespace standin
