// A game whose natives a test answers itself, for answers the scenario world never gives (a dirty
// high half, a 2 where the plugin must see exactly 1); the clock, the random device and the
// plugin's files stay the simulated game's. In force while it lives.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "sim/answers/game_answers.h"
#include "sim/host/host_core.h"

namespace testing_game {

class NativesAnswered : public sim::AnswersOver {
public:
    using Answer = std::function<uint64_t(sim::NativeCall& call)>;

    NativesAnswered(sim::HostCore& core, Answer answer) : core_(core), answer_(std::move(answer)) {
        core_.PutAnswersOver(*this);
    }
    ~NativesAnswered() override { core_.TakeAnswersOff(*this); }
    NativesAnswered(const NativesAnswered&) = delete;
    NativesAnswered& operator=(const NativesAnswered&) = delete;

    uint64_t AnswerNative(sim::World& /*world*/, sim::NativeCall& call) override {
        return answer_(call);
    }

private:
    sim::HostCore& core_;
    Answer answer_;
};

}  // namespace testing_game
