// What the platform tells the recorder of a recording's file: where it is (or the folder it was
// to go in) and, when making or writing it failed, the system's reason. Fixed arrays, filled in
// place: the recorder keeps one, and the log quotes it.
#pragma once

#include <cstddef>
#include <cstring>

#include "game/text_fit.h"

struct RecordingFileStatus {
    char path[1024] = {};   // UTF-8: the file once made; before, the folder it was to go in
    char reason[256] = {};  // the system's words for the last failure; "" when none
    // Of a write that failed: the bytes of it that reached the file first (a disk that fills
    // takes what fits).
    std::size_t writtenBeforeFailure = 0;
};

// Copies `text` into one of the status's arrays, cut to fit at a character with "…".
template <std::size_t Size>
void SetStatusText(char (&into)[Size], const char* text) {
    CopyFittingUtf8(into, Size, text, std::strlen(text));
}
