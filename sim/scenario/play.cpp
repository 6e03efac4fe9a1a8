// Playing a read scenario: putting its frames into the world, and naming what it holds.
#include <algorithm>
#include <iterator>
#include <random>

#include "game/pad_controls.h"
#include "game/social_events.h"
#include "plugin/key_names.h"
#include "sim/scenario/fields.h"
#include "sim/scenario/scenario.h"

namespace sim {
namespace {

// The simulator's words for each kind the plugin asks about, in the game's list order.
constexpr SocialEventWords kEvents[] = {
    {PedGreetedPlayer, "greeted the player", "greets player"},
    {GroupGreet, "greeted the group", "greets group"},
    {PlayerGreetedPed, "was greeted", "greeted"},
    {DefusedByPlayer, "was calmed down", "calmed"},
    {InsultedByPlayer, "was insulted", "insulted"},
    {Bump, "was bumped into", "bumped"},
    {PlayerHogtiedPed, "was hogtied", "hogtied"},
};
// Only the number of rows is compared: a kind added to the game's list stops the build until it
// has words here, but that the kinds themselves match is not checked.
static_assert(sizeof kEvents / sizeof kEvents[0] == sizeof kSocialEvents / sizeof kSocialEvents[0],
              "words for every social event kind");

// Every control a scenario may press or hold: the plugin's own and those a button combination
// may name.
const std::vector<std::string> kControls = [] {
    std::vector<std::string> names;
    for (const GameControl& control : kGameControls) {
        names.emplace_back(control.name);
    }
    return names;
}();

// The first name and model that the file gives a ped, wherever it gives them.
void FindNames(const Scenario& scenario, int32_t handle, std::string& name, std::string& model) {
    // Name and model are looked for separately, so they may come from different changes. An empty
    // text counts as not found and the search goes on. Both strings must come in empty, or what
    // they hold is kept.
    const auto look = [&](const std::vector<PedChange>& changes) {
        for (const PedChange& ped : changes) {
            if (ped.handle != handle) {
                continue;
            }
            if (name.empty() && ped.GivenName() != nullptr) {
                name = *ped.GivenName();
            }
            if (model.empty() && ped.GivenModel() != nullptr) {
                model = *ped.GivenModel();
            }
        }
    };
    // The declarations are searched before the frames, so a name given there wins over one that a
    // later frame gives.
    look(scenario.peds);
    for (const ScenarioFrame& frame : scenario.frames) {
        look(frame.peds);
    }
}

}  // namespace

uint64_t FreshScenarioSeed() {
    std::random_device device;
    // Two 32-bit draws make 64 bits; the cast comes first because shifting a 32-bit value by 32 is
    // undefined. The mask keeps the result at or below kScenarioSeedMax.
    return ((static_cast<uint64_t>(device()) << 32) | device()) & kScenarioSeedMax;
}

const std::vector<std::string>& KnownControlNames() {
    return kControls;
}

std::vector<std::string> SocialEventNames() {
    std::vector<std::string> names;
    for (const SocialEventEntry& event : kSocialEvents) {
        names.emplace_back(event.name);
    }
    return names;
}

std::optional<int32_t> SocialEventByName(const std::string& name) {
    for (const SocialEventEntry& event : kSocialEvents) {
        if (name == event.name) {
            return event.kind;
        }
    }
    return std::nullopt;
}

const SocialEventWords* FindSocialEvent(int32_t kind) {
    for (const SocialEventWords& event : kEvents) {
        if (kind == event.kind) {
            return &event;
        }
    }
    return nullptr;
}

std::string SocialEventName(int32_t kind) {
    for (const SocialEventEntry& event : kSocialEvents) {
        if (kind == event.kind) {
            return event.name;
        }
    }
    // A kind outside the list still gets a text, its number after "event".
    return "event " + std::to_string(kind);
}

const ScenarioFrame* Scenario::FrameEntry(int number) const {
    // The binary search needs `frames` sorted by number. It stops at the first entry not below the
    // wanted one: with entries 1, 5 and 9, asking for 6 finds 9, and the comparison after it turns
    // that into nullptr.
    const auto found = std::lower_bound(
        frames.begin(), frames.end(), number,
        [](const ScenarioFrame& frame, int wanted) { return frame.number < wanted; });
    return found != frames.end() && found->number == number ? &*found : nullptr;
}

std::string Scenario::ShortName(int32_t handle) const {
    // A handle listed in `objects` is answered from there, without searching the ped changes.
    const auto object = objects.find(handle);
    if (object != objects.end()) {
        return object->second;
    }
    std::string given;
    std::string model;
    FindNames(*this, handle, given, model);
    return given.empty() ? std::to_string(handle) : given;
}

std::string Scenario::Describe(int32_t handle) const {
    const auto object = objects.find(handle);
    if (object != objects.end()) {
        return object->second + " (entity " + std::to_string(handle) + ")";
    }
    std::string given;
    std::string model;
    FindNames(*this, handle, given, model);
    // A ped with a model but no name is still told by its handle, for example "ped 104
    // (CS_dutch)".
    std::string text = given.empty() ? "ped " + std::to_string(handle) : given;
    if (!model.empty()) {
        text += " (" + model + ")";
    }
    return text;
}

void ApplyScenarioStart(const Scenario& scenario, World& world) {
    world.stepNanos = scenario.stepNanos;
    world.state.nearbyLayout = scenario.nearbyLayout;
    if (world.state.mount == 0) {
        world.state.mount = 900;  // the player's horse, unless the scenario names another
    }
    // The world gets only the handles; the names stay in the scenario, where Describe and
    // ShortName look them up.
    for (const auto& object : scenario.objects) {
        world.state.objects.insert(object.first);
    }
    for (const PedChange& ped : scenario.peds) {
        ApplyPedChange(ped, world.state);
    }
    // The scenario's own Brimmaloch.ini, else the one the simulator was given.
    if (scenario.settings) {
        world.state.settingsFile = scenario.settings;
    }
}

std::vector<KeyMessage> KeyPressMessages(const std::string& name) {
    // The reason why a name could not be read is dropped here; the caller sees only an empty list.
    std::string problem;
    const std::optional<HotKey> key = ParseHotKey(name, problem);
    return key ? KeyPressMessages(*key) : std::vector<KeyMessage>{};
}

std::vector<KeyMessage> KeyPressMessages(const HotKey& key) {
    // Without a key the modifiers are not sent either.
    if (key.key == 0) {
        return {};
    }
    // Windows' virtual-key codes of Ctrl and Shift; Alt comes with the key's own message.
    constexpr uint32_t kControlKey = 0x11;
    constexpr uint32_t kShiftKey = 0x10;
    const int32_t alt = key.alt ? 1 : 0;
    std::vector<KeyMessage> messages;
    if (key.ctrl) {
        messages.push_back({kControlKey, alt, 0, 0});
    }
    if (key.shift) {
        messages.push_back({kShiftKey, alt, 0, 0});
    }
    // The last two numbers tell down from up: 0, 0 for a key going down, 1, 1 for one that was
    // down and is now up. The modifiers are released in reverse order, so they are held around the
    // key: Ctrl+Shift+F9 gives Ctrl, Shift, F9 down, then F9, Shift, Ctrl up.
    messages.push_back({key.key, alt, 0, 0});
    messages.push_back({key.key, alt, 1, 1});
    if (key.shift) {
        messages.push_back({kShiftKey, alt, 1, 1});
    }
    if (key.ctrl) {
        messages.push_back({kControlKey, alt, 1, 1});
    }
    return messages;
}

std::vector<KeyMessage> ApplyScenarioFrame(const Scenario& scenario, World& world) {
    // world.frame still holds the frame before, so this must run before the world moves on. A
    // frame without an entry leaves the world untouched, which is how the sticky state lasts.
    const ScenarioFrame* frame = scenario.FrameEntry(world.frame + 1);
    if (frame == nullptr) {
        return {};
    }
    for (const std::vector<FrameField>* fields : {&StateFields(), &InputFields()}) {
        for (const FrameField& field : *fields) {
            if (field.apply != nullptr) {
                field.apply(*frame, world);
            }
        }
    }
    // Assigned even when the frame gives no time, so that a reading from an earlier entry does not
    // stay behind.
    world.nextClockNanos = frame->clockNanos;
    // A copy, since the scenario is const and the presses by name are added at its end.
    std::vector<KeyMessage> keys = frame->keys;
    for (const std::string& name : frame->keyPresses) {
        const std::vector<KeyMessage> press = KeyPressMessages(name);
        keys.insert(keys.end(), press.begin(), press.end());
    }
    return keys;
}

std::string DescribeHappenings(const Scenario& scenario, int number) {
    const ScenarioFrame* frame = scenario.FrameEntry(number);
    if (frame == nullptr) {
        return "";
    }
    Words words;
    // The tables are walked in the same order as in ApplyScenarioFrame, so the words follow the
    // order in which the changes are made.
    for (const std::vector<FrameField>* fields : {&StateFields(), &InputFields()}) {
        for (const FrameField& field : *fields) {
            if (field.describe != nullptr) {
                field.describe(scenario, *frame, words);
            }
        }
    }
    std::string text;
    for (const std::string& part : words) {
        text += (text.empty() ? "" : "; ") + part;
    }
    return text;
}

std::string DescribeSpoken(const Scenario& scenario, const SpokenLine& spoken) {
    std::string text = spoken.line + " #" + std::to_string(spoken.variation) + " " + spoken.voice;
    // Listener 0 means that nobody is addressed. ShortName leaves the model out: " to Dutch", or "
    // to 104" for a ped without a name.
    if (spoken.listener != 0) {
        text += " to " + scenario.ShortName(spoken.listener);
    }
    return text;
}

}  // namespace sim
