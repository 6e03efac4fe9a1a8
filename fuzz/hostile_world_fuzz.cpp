// libFuzzer turns each input into a hostile game: every byte decides some answer of the game to
// the plugin (a handle, a flag, a speed, how the nearby-peds block is filled, whether a target
// slot is written). Each input is a fresh load of the library, run for as many frames as its
// bytes last (at most 64). A crash, a sanitizer report, an exception escaping the script or a
// per-ped record that the game's reports do not explain ends the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <streambuf>

#include "behaviour/ped_info.h"
#include "sim/answers/hostile_world.h"
#include "sim/host/simulator.h"

namespace {

// The trace is not looked at here; dropping it keeps the fuzzer fast.
class DroppedTrace : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

constexpr int kMaxFrames = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static DroppedTrace dropped;
    sim::Simulator game;
    std::cout.rdbuf(&dropped);
    sim::HostileChoices choices(data, size);
    sim::HostileWorld hostile(choices);
    const sim::AnswersInPlace hostileGame(game.Core(), hostile);
    // The start-up and one pass at least; then one pass per frame while the input lasts.
    for (int frame = 0; frame < kMaxFrames && (frame < 2 || !choices.Exhausted()); ++frame) {
        game.RunFrame();
    }
    const sim::HostileStats& stats = hostile.Stats();
    if (stats.eventQueriesOutOfOrder != 0 || stats.handleTableOverflow) {
        std::abort();
    }
    if (pedInfos.size() != hostile.ExpectedRecordCount()) {
        std::abort();
    }
    for (const PedInfo& info : pedInfos) {
        if (!hostile.ExpectsRecordFor(info.ped) || info.antagonizeNum < 1 ||
            info.antagonizeNum > 4) {
            std::abort();
        }
    }
    return 0;
}
