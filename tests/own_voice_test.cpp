// The player ped's own voice: the ambient voice set per situation, and the game's own speech cut in
// the window after a lock-on interaction, in combat and while a ped is targeted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/social_fixture.h"

namespace {

using social::Join;
using social::Lines;

constexpr int32_t kTarget = 20;

class OwnVoiceTest : public social::SocialGame {
protected:
    void SetUp() override {
        SocialGame::SetUp();
        AddPed(kTarget);
        AddPed(21);
        State().objects.insert(500);
    }

    // A positive press that the target's tests leave unanswered: nothing is said, but the window
    // opens at this frame's clock reading. The target is let go afterwards.
    void OpenWindow() {
        State().ambientSpeechPlaying = false;
        State().lockOn.entity = kTarget;
        Press("INPUT_INTERACT_LOCKON_POS");
        const int frame = Frame();
        ASSERT_TRUE(Trace(frame).empty());
        State().lockOn.entity = 0;
    }

    // The next frame comes `elapsed` nanoseconds after the last one.
    int FrameAfter(int64_t elapsed) {
        const int64_t step = game.world.stepNanos;
        game.world.stepNanos = elapsed;
        const int frame = Frame();
        game.world.stepNanos = step;
        return frame;
    }

    static Lines WindowStop(int32_t seconds) {
        return {
            "IsAmbientSpeechPlaying(1) -> 1",
            expected::TraceLogLine("stopped, time since last itneract: " + std::to_string(seconds)),
            "StopAmbientSpeech(1, 0)"};
    }

    // The frame's log from the voice step on (after the social pass), trace lines in place.
    Lines VoiceLog(int frame) const {
        const Lines log = LogOfFrame(frame);
        const auto lastAsk = std::find_if(log.rbegin(), log.rend(), [](const std::string& entry) {
            return entry.rfind("HasSocialEvent(", 0) == 0;
        });
        const auto start = std::find_if(lastAsk.base(), log.end(), [](const std::string& entry) {
            return entry.rfind("IsAmbientSpeechPlaying(", 0) == 0 ||
                   entry.rfind("IsPedInCombat(", 0) == 0;
        });
        return Lines(start, log.end());
    }
};

// The window is open while at most 5 whole seconds have passed: up to 5.999 s.
TEST_F(OwnVoiceTest, TheSpeechWindowCutsAmbientSpeechForUnderSixSeconds) {
    struct Case {
        int64_t elapsed;
        int32_t seconds;  // -1: the window is closed
    };
    const std::vector<Case> cases = {
        {16666667, 0},   {999999999, 0},   {1000000000, 1},  {5900000000, 5},
        {5999999999, 5}, {6000000000, -1}, {6100000000, -1}, {60000000000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("after " + std::to_string(c.elapsed) + " ns");
        OpenWindow();
        State().ambientSpeechPlaying = true;
        const int frame = FrameAfter(c.elapsed);
        if (c.seconds >= 0) {
            EXPECT_EQ(VoiceLog(frame), Join({WindowStop(c.seconds),
                                             expected::UntargetedVoiceStepCalls(),
                                             {expected::HostLogLine("scriptWait(0)")}}));
            EXPECT_FALSE(State().ambientSpeechPlaying);
        } else {
            EXPECT_EQ(VoiceLog(frame), Join({expected::UntargetedVoiceStepCalls(),
                                             {expected::HostLogLine("scriptWait(0)")}}));
            EXPECT_TRUE(State().ambientSpeechPlaying);
        }
    }
}

TEST_F(OwnVoiceTest, WhileTheWindowIsOpenEveryFrameWithAmbientSpeechIsCutAgain) {
    OpenWindow();
    enum class Ambient { Playing, Silent };
    struct Step {
        Ambient ambient;
        Lines voiceCalls;  // before the combat test
    };
    // Frames 1.5 s apart: 1, 3 and 4 whole seconds, then 6.
    const std::vector<Step> steps = {
        {Ambient::Playing, WindowStop(1)},
        {Ambient::Silent, {"IsAmbientSpeechPlaying(1) -> 0"}},
        {Ambient::Playing, WindowStop(4)},
        {Ambient::Playing, {}},
    };
    for (size_t index = 0; index < steps.size(); ++index) {
        SCOPED_TRACE("frame " + std::to_string(static_cast<int64_t>(index)));
        State().ambientSpeechPlaying = steps[index].ambient == Ambient::Playing;
        const int frame = FrameAfter(1500000000);
        EXPECT_EQ(VoiceLog(frame), Join({steps[index].voiceCalls,
                                         expected::UntargetedVoiceStepCalls(),
                                         {expected::HostLogLine("scriptWait(0)")}}));
    }
}

// In combat the voice is Sadie's, both kinds of speech are cut, and the lock-on step does not run:
// not even the target is looked for.
TEST_F(OwnVoiceTest, InCombatTheGamesSpeechIsCutAndNoPromptIsAnswered) {
    State().peds[kTarget].testE33F98BD = 1;
    // The game's speech playing as combat begins.
    struct Case {
        bool ambient = false;
        bool scripted = false;
        Case& Ambient() {
            ambient = true;
            return *this;
        }
        Case& Scripted() {
            scripted = true;
            return *this;
        }
    };
    for (const Case& c :
         {Case(), Case().Ambient(), Case().Scripted(), Case().Ambient().Scripted()}) {
        SCOPED_TRACE(std::string(c.ambient ? "ambient " : "") + (c.scripted ? "scripted" : ""));
        State().playerInCombat = false;
        State().lockOn.entity = kTarget;
        Frame();
        ASSERT_EQ(State().playerVoice, "arthur");

        State().playerInCombat = true;
        State().ambientSpeechPlaying = c.ambient;
        State().scriptedSpeechPlaying = c.scripted;
        Press("INPUT_INTERACT_LOCKON_ROB");
        const int frame = Frame();
        Lines expected = {"IsPedInCombat(1, 0) -> 1", "SetAmbientVoiceName(1, \"sadie_adler\")",
                          "IsAmbientSpeechPlaying(1) -> " + std::to_string(c.ambient)};
        if (c.ambient) {
            social::Append(expected, {expected::TraceLogLine("stopped ambinet speech"),
                                      "StopAmbientSpeech(1, 0)"});
        }
        expected.push_back("IsScriptedSpeechPlaying(1) -> " + std::to_string(c.scripted));
        if (c.scripted) {
            social::Append(expected, {expected::TraceLogLine("stopped scripted speech"),
                                      "StopScriptedSpeech(1, 0)"});
        }
        expected.push_back(expected::HostLogLine("scriptWait(0)"));
        EXPECT_EQ(VoiceLog(frame), expected);
        EXPECT_EQ(State().playerVoice, "sadie_adler");
        EXPECT_FALSE(State().ambientSpeechPlaying);
        EXPECT_FALSE(State().scriptedSpeechPlaying);
        EXPECT_TRUE(game.world.Spoken().empty());
    }
}

TEST_F(OwnVoiceTest, InCombatTheWindowCutsFirstAndTheCombatStepFindsNothingLeft) {
    OpenWindow();
    State().playerInCombat = true;
    State().ambientSpeechPlaying = true;
    const int frame = Frame();
    EXPECT_EQ(VoiceLog(frame),
              Join({WindowStop(0),
                    {"IsPedInCombat(1, 0) -> 1", "SetAmbientVoiceName(1, \"sadie_adler\")",
                     "IsAmbientSpeechPlaying(1) -> 0", "IsScriptedSpeechPlaying(1) -> 0",
                     expected::HostLogLine("scriptWait(0)")}}));
}

// Outside combat only ambient speech is cut, by the window and by targeting; scripted speech runs
// on.
TEST_F(OwnVoiceTest, ScriptedSpeechIsCutOnlyInCombat) {
    OpenWindow();
    State().lockOn.entity = kTarget;
    State().ambientSpeechPlaying = true;
    State().scriptedSpeechPlaying = true;
    const int inWindow = Frame();
    const Lines targeted = {"GetLockOnEntity(0, &block) -> 1", "IsEntityPed(20) -> 1",
                            "PedFromEntity(20) -> 20", "SetAmbientVoiceName(1, \"arthur\")"};
    const Lines prompts = Join({social::ControlTest("INPUT_INTERACT_LOCKON_ROB", 0),
                                social::ControlTest("INPUT_INTERACT_LOCKON_POS", 0),
                                social::ControlTest("INPUT_INTERACT_LOCKON_ROB", 0),
                                social::ControlTest("INPUT_INTERACT_LOCKON_NEG", 0),
                                {expected::HostLogLine("scriptWait(0)")}});
    EXPECT_EQ(VoiceLog(inWindow), Join({WindowStop(0),
                                        {"IsPedInCombat(1, 0) -> 0"},
                                        targeted,
                                        {"IsAmbientSpeechPlaying(1) -> 0", "IsPedHuman(20) -> 1"},
                                        prompts}));
    EXPECT_TRUE(State().scriptedSpeechPlaying);

    // Outside the window the targeted action does the cutting.
    State().ambientSpeechPlaying = true;
    const int later = FrameAfter(7000000000);
    EXPECT_EQ(VoiceLog(later), Join({{"IsPedInCombat(1, 0) -> 0"},
                                     targeted,
                                     {"IsAmbientSpeechPlaying(1) -> 1",
                                      expected::TraceLogLine("stopped ambinet speech"),
                                      "StopAmbientSpeech(1, 0)", "IsPedHuman(20) -> 1"},
                                     prompts}));
    EXPECT_TRUE(State().scriptedSpeechPlaying);
    EXPECT_FALSE(State().ambientSpeechPlaying);
}

// The voice as each frame leaves it; it is set anew in every frame that sets it, and a target
// that is no ped keeps whichever voice the frame before set.
TEST_F(OwnVoiceTest, TheAmbientVoiceFollowsTheSituationFrameByFrame) {
    enum class Fight { InCombat, AtPeace };
    enum class Voice { SetAgain, Kept };  // whether the frame sets the voice, once
    struct Step {
        const char* situation;
        Fight fight;
        int32_t target;
        const char* voice;
        Voice setting;
    };
    const std::vector<Step> steps = {
        {"combat while targeting a ped", Fight::InCombat, kTarget, "sadie_adler", Voice::SetAgain},
        {"a ped targeted", Fight::AtPeace, kTarget, "arthur", Voice::SetAgain},
        {"the same ped still targeted", Fight::AtPeace, kTarget, "arthur", Voice::SetAgain},
        {"a non-ped target after a ped", Fight::AtPeace, 500, "arthur", Voice::Kept},
        {"no target", Fight::AtPeace, 0, "sadie_adler", Voice::SetAgain},
        {"a non-ped target after no target", Fight::AtPeace, 500, "sadie_adler", Voice::Kept},
        {"a non-human ped targeted", Fight::AtPeace, 21, "arthur", Voice::SetAgain},
        {"combat without a target", Fight::InCombat, 0, "sadie_adler", Voice::SetAgain},
    };
    State().peds[21].human = false;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.situation);
        State().playerInCombat = step.fight == Fight::InCombat;
        State().lockOn.entity = step.target;
        const Lines calls = game.world.CallsOfFrame(Frame());
        const long sets = std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("SetAmbientVoiceName(", 0) == 0;
        });
        EXPECT_EQ(sets, step.setting == Voice::SetAgain ? 1 : 0);
        EXPECT_EQ(State().playerVoice, step.voice);
    }
}

}  // namespace
