/*
 * Turns one scenario frame, and what the plugin did in it, into a line of plain English.
 * DescribeHappenings builds the left half from the scenario's entry for the frame: fields that are
 * set add parts, and an unset field means no change. TranscriptLine puts the frame number and
 * clock in front of that text, and after the arrow the spoken lines and notes drawn from the
 * trace. The clock and the held controls come from the World as it is passed in, so the call must
 * be made while that state still belongs to the frame being described.
 */
#include "sim/transcript.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "behaviour/social_event_kind.h"

namespace sim {
namespace {

// Each text is a predicate that follows the ped's description. A kind without a case of its own
// still shows, as "reported" and its SocialEventName.
std::string EventWords(int32_t kind) {
    switch (kind) {
        case PedGreetedPlayer:
            return "greeted the player";
        case GroupGreet:
            return "greeted the group";
        case PlayerGreetedPed:
            return "was greeted";
        case DefusedByPlayer:
            return "was calmed down";
        case InsultedByPlayer:
            return "was insulted";
        case Bump:
            return "was bumped into";
        case PlayerHogtiedPed:
            return "was hogtied";
        default:
            return "reported " + SocialEventName(kind);
    }
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        // The separator goes in once text has content: {"a", "b"} with "; " gives "a; b", an empty
        // list gives "", and empty parts at the front leave no separator behind.
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

std::string Speed(float speed) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros, so 4.5 shows as "4.5" where
    // std::to_string would give "4.500000".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(speed));
    return text;
}

std::string TargetWords(const Scenario& scenario, const Target& target, const char* verb,
                        const char* lost) {
    // Entity 0 stands for no target, so the caller's own wording is returned and handle 0 is not
    // looked up in the scenario.
    if (target.entity == 0) {
        return lost;
    }
    std::string text = std::string(verb) + " " + scenario.Describe(target.entity);
    if (!target.writesSlot) {
        text += " (the game leaves the target slot unwritten)";
    }
    return text;
}

std::string PedWords(const Scenario& scenario, const PedChange& ped) {
    std::vector<std::string> changes;
    // The optional says whether the frame mentions the flag, and the bool says which way it went.
    // False therefore still adds text, such as "not fleeing"; testing the bool alone would lose
    // that change.
    const auto flag = [&changes](const std::optional<bool>& value, const char* yes,
                                 const char* no) {
        if (value) {
            changes.emplace_back(*value ? yes : no);
        }
    };
    const auto test = [&changes](const std::optional<int32_t>& value, const char* name) {
        if (value) {
            changes.push_back(std::string(name) + " " + std::to_string(*value));
        }
    };
    if (ped.model) {
        changes.push_back("model " + *ped.model);
    }
    flag(ped.human, "human", "not human");
    flag(ped.fleeing, "fleeing", "not fleeing");
    flag(ped.onMount, "on a mount", "on foot");
    flag(ped.inVehicle, "in a vehicle", "out of any vehicle");
    flag(ped.inCombat, "in combat", "out of combat");
    test(ped.test57779B55, "test57779B55");
    test(ped.testA454D234, "testA454D234");
    test(ped.test331550B2, "test331550B2");
    test(ped.test77525BBF, "test77525BBF");
    test(ped.test6D9F5FAA, "test6D9F5FAA");
    test(ped.testE33F98BD, "testE33F98BD");
    // An entry that sets none of the fields above reads as an arrival. With fleeing true and
    // onMount false, the text is the ped's description and then "is fleeing, on foot".
    if (changes.empty()) {
        return scenario.Describe(ped.handle) + " arrives";
    }
    return scenario.Describe(ped.handle) + " is " + Join(changes, ", ");
}

}  // namespace

std::string DescribeHappenings(const Scenario& scenario, int number) {
    const ScenarioFrame* frame = scenario.FrameEntry(number);
    // A frame without an entry gives the same empty text as an entry without changes, and
    // TranscriptLine treats the two alike.
    if (frame == nullptr) {
        return "";
    }
    std::vector<std::string> parts;
    for (const PedChange& ped : frame->peds) {
        parts.push_back(PedWords(scenario, ped));
    }
    if (frame->playerPed || frame->playerId) {
        parts.emplace_back("the player changes");
    }
    if (frame->riding) {
        parts.emplace_back(*frame->riding ? "the player rides" : "the player is on foot");
    }
    if (frame->mountSpeed) {
        parts.push_back("the horse runs at " + Speed(*frame->mountSpeed));
    }
    if (frame->playerInCombat) {
        parts.emplace_back(*frame->playerInCombat ? "the player is in combat"
                                                  : "the player is out of combat");
    }
    if (frame->ambientSpeech) {
        parts.emplace_back(*frame->ambientSpeech ? "the game's own ambient speech plays"
                                                 : "the game's ambient speech ends");
    }
    if (frame->scriptedSpeech) {
        parts.emplace_back(*frame->scriptedSpeech ? "scripted speech plays"
                                                  : "scripted speech ends");
    }
    // An hour in frame 1 is not reported as a change. Later, hour 9 without a minute shows as
    // "09:00".
    if (frame->hour && number > 1) {
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d", static_cast<int>(*frame->hour),
                      static_cast<int>(frame->minute.value_or(0)));
        parts.push_back(std::string("the clock is set to ") + clock);
    }
    if (frame->nearby) {
        std::vector<std::string> names;
        for (int32_t handle : *frame->nearby) {
            // Handle 0 names nobody. A list that is empty or holds just zeros reads "nobody is
            // near", while an unset list adds no part at all.
            if (handle != 0) {
                names.push_back(scenario.ShortName(handle));
            }
        }
        parts.push_back(names.empty() ? "nobody is near" : "near: " + Join(names, ", "));
    }
    if (frame->lockOn) {
        parts.push_back(TargetWords(scenario, *frame->lockOn, "locks on to", "no lock-on"));
    }
    if (frame->freeAim) {
        parts.push_back(TargetWords(scenario, *frame->freeAim, "aims at", "aims at nothing"));
    }
    // A list that is set but empty is news in itself: the controls have been let go.
    if (frame->held) {
        parts.push_back(frame->held->empty() ? "holds no control"
                                             : "holds " + Join(*frame->held, ", "));
    }
    for (const std::string& control : frame->pressed) {
        parts.push_back("presses " + control);
    }
    for (const std::string& control : frame->released) {
        parts.push_back("releases " + control);
    }
    for (const auto& events : frame->events) {
        for (int32_t kind : events.second) {
            parts.push_back(scenario.Describe(events.first) + " " + EventWords(kind));
        }
    }
    for (const KeyMessage& key : frame->keys) {
        parts.push_back("key " + std::to_string(key.key) + (key.isUpNow != 0 ? " up" : " down"));
    }
    return Join(parts, "; ");
}

std::optional<std::string> TranscriptLine(const Scenario& scenario, int number, const World& world,
                                          const FrameOutput& output) {
    std::string happened = DescribeHappenings(scenario, number);
    // A frame with neither a happening nor a spoken line gets no transcript line, even if its
    // trace has entries.
    if (happened.empty() && output.spoken.empty()) {
        return std::nullopt;
    }
    if (happened.empty()) {
        // Nothing new in the world: the line comes from what is still going on.
        std::vector<std::string> held(world.state.controlsHeld.begin(),
                                      world.state.controlsHeld.end());
        happened = held.empty() ? "..." : "still holds " + Join(held, ", ");
    }
    // Three ints at their widest need 44 characters and the terminator, so 48 bytes hold any frame
    // number and clock.
    char head[48];
    std::snprintf(head, sizeof head, "frame %d  %02d:%02d  ", number,
                  static_cast<int>(world.state.hour), static_cast<int>(world.state.minute));
    std::vector<std::string> said;
    for (const SpokenLine& spoken : output.spoken) {
        said.push_back(DescribeSpoken(scenario, spoken));
    }
    std::string account = said.empty() ? std::string("(silent)") : Join(said, "; ");
    // What the plugin does that is not heard.
    const auto printed = [&output](const char* line) {
        // This compares whole trace lines, including the trailing space in the text looked for
        // below; the test for a cut matches just the start of a line.
        return std::find(output.trace.begin(), output.trace.end(), line) != output.trace.end();
    };
    const bool cut =
        std::any_of(output.trace.begin(), output.trace.end(),
                    [](const std::string& line) { return line.rfind("stopped", 0) == 0; });
    if (cut) {
        account += " [the game's own speech is cut]";
    }
    if (printed("antagonize ")) {
        account += " [the next greeting will be taken as an insult]";
    }
    // A silent frame 3 at 9:05 with nothing new and no control held would read "frame 3  09:05
    // ... -> (silent)", but the test at the top has already dropped it. "..." therefore appears
    // with spoken lines.
    return head + happened + " -> " + account;
}

}  // namespace sim
