// libFuzzer target: the recording reader on arbitrary bytes, as a damaged or hostile .bmrec may
// hold them. Every refusal must be the reader's own RecordingError; any other exception, a crash,
// a leak or a hang is a fault. Seed files: fuzz/recording_corpus/.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "sim/replay/recording_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        sim::RecordingReader reader(std::string(reinterpret_cast<const char*>(data), size),
                                    "fuzz.bmrec");
        sim::RecordedFrame frame;
        while (reader.NextFrame(frame)) {
        }
        if (reader.CutShort()) {
            static_cast<void>(reader.CutShortWarning());
        }
    } catch (const sim::RecordingError&) {
        // The reader refused the file, with its own message.
    } catch (const std::exception& error) {
        std::fprintf(stderr, "not the reader's own refusal: %s\n", error.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "not the reader's own refusal: an unknown exception\n");
        std::abort();
    }
    return 0;
}
