/*
 * Sends descriptor 1 to a temporary file and reads that file back through a second handle, which
 * has its own position. Start sets up both, Collect picks up where the last read ended, and Stop
 * drains the file before putting the old output back. An open readHandle_ is what marks the
 * capture as active.
 */
#include "sim/host/standin/trace_capture.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace standin {

bool TraceCapture::Start() {
    if (Active()) {
        return true;
    }
    wchar_t directory[MAX_PATH];
    wchar_t path[MAX_PATH];
    if (GetTempPathW(MAX_PATH, directory) == 0 ||
        GetTempFileNameW(directory, L"brm", 0, path) == 0) {
        return false;
    }
    // Both handles are open at once, so each must allow the other's access, including the delete
    // access that delete-on-close asks for.
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE writeHandle = CreateFileW(path, GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (writeHandle == INVALID_HANDLE_VALUE) {
        return false;
    }
    // The reading handle deletes the file when it is closed.
    readHandle_ = CreateFileW(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (readHandle_ == INVALID_HANDLE_VALUE) {
        CloseHandle(writeHandle);
        DeleteFileW(path);
        return false;
    }
    const int writeDescriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(writeHandle), _O_WRONLY | _O_BINARY);
    // Text buffered before the switch still belongs to the old output.
    std::fflush(stdout);
    savedStdout_ = _dup(1);
    _dup2(writeDescriptor, 1);
    // Descriptor 1 is now a duplicate that keeps the file open.
    _close(writeDescriptor);
    return true;
}

void TraceCapture::Collect() {
    if (!Active()) {
        return;
    }
    std::fflush(stdout);
    char buffer[4096];
    DWORD count = 0;
    // At the end of the file the read succeeds with a count of 0. Given "ab\r\ncd", the sink gets
    // "ab", and "cd" waits in partial_.
    while (ReadFile(readHandle_, buffer, sizeof buffer, &count, nullptr) != 0 && count > 0) {
        for (DWORD index = 0; index < count; ++index) {
            const char c = buffer[index];
            if (c == '\n') {
                sink_(partial_);
                partial_.clear();
            } else if (c != '\r') {
                partial_ += c;
            }
        }
    }
}

void TraceCapture::Stop() {
    if (!Active()) {
        return;
    }
    Collect();
    std::fflush(stdout);
    _dup2(savedStdout_, 1);
    _close(savedStdout_);
    savedStdout_ = -1;
    CloseHandle(readHandle_);
    readHandle_ = INVALID_HANDLE_VALUE;
}

}  // namespace standin
