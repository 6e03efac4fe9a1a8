#include "sim/replay/recording_import.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "behaviour/session_recording.h"
#include "game/native_list.h"
#include "plugin/settings.h"
#include "sim/scenario/fields.h"
#include "sim/scenario/scenario_reader.h"
#include "sim/world/hex.h"
#include "sim/world/joaat.h"
#include "sim/world/slot_values.h"
#include "speech/random.h"

namespace sim {
namespace {

using recording::FrameOp;

// Each native's result word from the native list: how the plugin reads its result slot.
template <NativeId Id>
struct ResultWordOf;
#define BRIMMALOCH_RESULT_WORD(name, hash, args, result) \
    template <>                                          \
    struct ResultWordOf<NativeId::name> {                \
        using type = native_words::result;               \
    };
BRIMMALOCH_NATIVES(BRIMMALOCH_RESULT_WORD)
#undef BRIMMALOCH_RESULT_WORD

// A recorded answer as the plugin reads it: a bool, a handle or a number is the slot's low half,
// whatever the game left in the high half.
template <NativeId Id>
auto AnswerOf(const RecordedCall& call) {
    return ResultWordOf<Id>::type::Read(&call.result);
}

// A pushed 32-bit argument, as the game reads it.
int32_t ArgValue(const RecordedCall& call, std::size_t index) {
    return index < call.args.size() ? Low32(call.args[index].value) : 0;
}

class Importer;
using CallReader = void (*)(Importer& importer, const RecordedCall& call);

class Importer {
public:
    explicit Importer(const RecordingReader& reader) {
        for (const std::string& name : KnownControlNames()) {
            names_[JoaatHash(name)] = name;
        }
        scenario_.file = reader.Name();
        scenario_.name = "Imported from " + reader.Name();
        scenario_.description = "Recorded with Brimmaloch " + reader.Start().pluginVersion +
                                "; the game's answers as brimmaloch-sim import read them.";
        // The scenario's world before frame 1, as a run sets it up.
        World world;
        ApplyScenarioStart(scenario_, world);
        written_ = static_cast<const WorldFields&>(world.state);  // the rows' part alone
        if (!reader.Start().settings.empty()) {
            scenario_.settings =
                SettingsFile{SettingsFileRead::Read, RecordedSettingsText(reader.Start().settings)};
            Read(*scenario_.settings);
        }
        folder_ = scenario_.settings;
        MakeReaders();
    }

    void Frame(const RecordedFrame& recorded) {
        observed_ = written_;
        asked_.fill(false);
        minuteAsked_ = false;
        stopped_.fill(false);
        touched_.clear();
        heldYes_.clear();
        afterStop_.fill(std::nullopt);
        frame_ = ScenarioFrame{};
        frame_.number = recorded.number;
        std::optional<int64_t> firstClock;
        bool clockVaries = false;
        for (const RecordedEvent& event : recorded.events) {
            switch (event.kind) {
                case FrameOp::Call:
                    Call(recorded.calls[event.call]);
                    break;
                case FrameOp::Random:
                    Draw(event);
                    break;
                case FrameOp::Clock:
                    if (!firstClock) {
                        firstClock = event.clock;
                    } else if (event.clock != *firstClock) {
                        clockVaries = true;
                    }
                    break;
                case FrameOp::Key:
                    KeyPresses(event.presses);
                    break;
                case FrameOp::SettingsFile:
                    SettingsRead(event);
                    break;
                case FrameOp::ScriptStart:
                    frame_.restart = true;  // the host started the script again: a story load
                    break;
                case FrameOp::Repeat:
                    break;
            }
        }
        clockVariesIn_ += clockVaries ? 1 : 0;
        // A control the game reports released and held both in one frame was let go and taken
        // again: it stays held.
        for (auto at = frame_.released.begin(); at != frame_.released.end();) {
            if (heldYes_.count(*at) != 0) {
                frame_.releasedAndHeld.push_back(*at);
                at = frame_.released.erase(at);
            } else {
                ++at;
            }
        }
        FrameTime(firstClock);
        StateChanges();
        if (Gives(frame_)) {
            scenario_.frames.push_back(std::move(frame_));
        }
        written_ = observed_;
        // The plugin's stop calls end the speech in the scenario's world, as in the game; a
        // released control leaves the held set.
        const ScenarioFrame* last = LastFrameGiven(recorded.number);
        for (const WorldRow& row : kWorldRows) {
            if (row.hasStop && stopped_[static_cast<std::size_t>(row.stop)] &&
                (last == nullptr || last->playsOnAfterStop.count(row.key) == 0)) {
                written_.*row.number = 0;
            }
            if (row.kind == FieldKind::Controls && last != nullptr) {
                for (const std::string& control : last->released) {
                    (written_.*row.controls).erase(control);
                }
            }
        }
        lastFrame_ = recorded.number;
    }

    ImportedScenario Finish() {
        for (const int32_t handle : pedHandles_) {
            if (scenario_.objects.count(handle) == 0) {
                PedChange ped;
                ped.handle = handle;
                scenario_.peds.push_back(ped);
            }
        }
        scenario_.lastFrame = lastFrame_ < 1 ? 1 : lastFrame_;
        RisingTimes();
        if (clockVariesIn_ > 0) {
            notes_.push_back(std::to_string(clockVariesIn_) +
                             " frames read the clock more than once with different readings; a "
                             "scenario's clock holds one reading a frame, and the import keeps "
                             "each frame's first");
        }
        return ImportedScenario{std::move(scenario_), std::move(notes_)};
    }

    // Once per kind of value and field: `kind` names it, `note` says it with the first case.
    void Note(const std::string& kind, const std::string& note) {
        if (noted_.insert(kind).second) {
            notes_.push_back(note);
        }
    }
    void Note(const std::string& note) { Note(note, note); }

    // The plugin's state from before, as the recording began with it; its handles are peds.
    void StartState(const recording::StartRecord& start) {
        recording::StartRecord state;
        state.startedByKey = start.startedByKey;
        state.values = start.values;
        state.texts = start.texts;
        state.peds = start.peds;
        for (const recording::PedRecord& record : start.peds) {
            if (record.ped != 0) {
                pedHandles_.insert(record.ped);
            }
        }
        scenario_.startState = std::move(state);
    }

private:
    // The scenario's clock goes on by the frame step, the game's first; where the game's did not,
    // the frame says its time.
    void FrameTime(const std::optional<int64_t>& reading) {
        if (!reading) {
            if (lastTime_) {
                *lastTime_ += scenario_.stepNanos;
            }
            return;
        }
        if (*reading < 0) {
            Note(
                "the clock read below 0 ns, which a scenario's time cannot be; the frame goes on "
                "from the last time by the frame step");
            return;
        }
        if (lastTime_ && !stepChosen_) {
            stepChosen_ = true;
            const int64_t step = *reading - *lastTime_;
            if (step >= kScenarioMinStepNanos && step <= kScenarioMaxStepNanos) {
                scenario_.stepNanos = step;
            }
        }
        if (!lastTime_ || *reading != *lastTime_ + scenario_.stepNanos) {
            frame_.clockNanos = *reading;
        }
        lastTime_ = *reading;
    }

    // A scenario's time rises from frame to frame, the clock going on by the step between the
    // times given: a game's clock that went back or stood still is not written, the scenario's
    // going on by the step there.
    void RisingTimes() {
        ScenarioClock clock(scenario_.stepNanos);
        int fellIn = 0;
        for (ScenarioFrame& frame : scenario_.frames) {
            if (!frame.clockNanos) {
                continue;
            }
            if (!clock.Rises(frame.number, *frame.clockNanos)) {
                frame.clockNanos.reset();
                fellIn = fellIn == 0 ? frame.number : fellIn;
                continue;
            }
            clock.Give(frame.number, *frame.clockNanos);
        }
        if (fellIn != 0) {
            Note("the game's clock went back or stood still in frame " + std::to_string(fellIn) +
                 " (and maybe later); a scenario's time rises from frame to frame, and the import "
                 "lets its clock go on by the frame step there");
        }
    }

    // Whether the frame says anything: a sticky field, an input, a restart or a time.
    static bool Gives(const ScenarioFrame& frame) {
        const bool gives = frame.restart || frame.clockNanos.has_value() ||
                           frame.settings.has_value() || !frame.peds.empty() || frame.HasInputs() ||
                           !frame.draws.empty();
        return gives || frame.given != 0;
    }

    const ScenarioFrame* LastFrameGiven(int number) const {
        return !scenario_.frames.empty() && scenario_.frames.back().number == number
                   ? &scenario_.frames.back()
                   : nullptr;
    }

    // The readers of each native's answers, from the rows and for the frame's inputs.
    void MakeReaders() {
        readers_.fill(nullptr);
        const auto reads = [this](NativeId id, CallReader reader) {
            readers_[static_cast<std::size_t>(id)] = reader;
        };
        // The world's and the peds' fields are read back by their rows (ReadRow).

        // The frame's inputs, the names behind the hashes, and what the plugin does to the
        // game's speech.
        reads(NativeId::HashOfName, [](Importer& in, const RecordedCall& call) {
            in.LearnName(call, static_cast<uint32_t>(AnswerOf<NativeId::HashOfName>(call)));
        });
        reads(NativeId::ControlPressedThisFrame, [](Importer& in, const RecordedCall& call) {
            in.Control(call, AnswerOf<NativeId::ControlPressedThisFrame>(call), in.frame_.pressed);
        });
        // A button combination's controls: the scenario's world answers both kinds of control
        // native from the same pressed and held controls.
        reads(NativeId::DisabledControlPressedThisFrame,
              [](Importer& in, const RecordedCall& call) {
                  in.Control(call, AnswerOf<NativeId::DisabledControlPressedThisFrame>(call),
                             in.frame_.pressed);
              });
        reads(NativeId::DisabledControlHeld, [](Importer& in, const RecordedCall& call) {
            if (const std::string* name = in.ControlName(call)) {
                in.Held(in.observed_.controlsHeld, *name,
                        AnswerOf<NativeId::DisabledControlHeld>(call));
            }
        });
        reads(NativeId::ControlReleasedThisFrame, [](Importer& in, const RecordedCall& call) {
            in.Control(call, AnswerOf<NativeId::ControlReleasedThisFrame>(call),
                       in.frame_.released);
        });
        reads(NativeId::HasSocialEvent, [](Importer& in, const RecordedCall& call) {
            in.Event(call, AnswerOf<NativeId::HasSocialEvent>(call) != 0);
        });
        reads(NativeId::IsEntityPed, [](Importer& in, const RecordedCall& call) {
            in.EntityKind(ArgValue(call, 0), AnswerOf<NativeId::IsEntityPed>(call));
        });
        reads(NativeId::PedFromEntity, [](Importer& in, const RecordedCall& call) {
            const int32_t ped = AnswerOf<NativeId::PedFromEntity>(call);
            if (ped != ArgValue(call, 0) && ped != 0) {
                in.Note(
                    "the ped of an entity is another handle; in a scenario an entity that is "
                    "a ped is its own ped");
            }
        });
        for (const WorldRow& row : kWorldRows) {
            if (!row.hasStop) {
                continue;
            }
            reads(row.stop, [](Importer& in, const RecordedCall& call) {
                if (ArgValue(call, 0) == in.observed_.playerPed) {
                    in.stopped_[static_cast<std::size_t>(*NativeIdOf(call.hash))] = true;
                }
            });
        }
    }

    void Call(const RecordedCall& call) {
        const std::optional<NativeId> id = NativeIdOf(call.hash);
        if (!id) {
            Note("native", "a call of native " + Hex(call.hash, HexDigits::Upper) +
                               ", which a scenario's game does not know (and maybe others)");
            return;
        }
        if (const CallReader reader = readers_[static_cast<std::size_t>(*id)]) {
            reader(*this, call);
        } else if (const WorldRow* row = WorldRowAskedBy(*id)) {
            ReadRow(*row, *id, call);
        }
    }

    // A world field's value as the game's answer to its native shows it, by the row's kind: the
    // result's low 32 bits as the native list's Int word reads them, or its Float.
    void ReadRow(const WorldRow& row, NativeId id, const RecordedCall& call) {
        const std::size_t number = WorldRowNumber(row);
        const int32_t answer = ResultInt(&call.result);
        switch (row.kind) {
            case FieldKind::Handle:
                Observe(number, observed_.*row.number, answer, row.key);
                break;
            case FieldKind::Flag:  // a native that asks of any ped is its ped row's
                PlayerFlag(row, call, answer);
                break;
            case FieldKind::Reference:  // asked while the row's yes holds: 0 too is an answer
                Observe(number, observed_.*row.number, answer, row.key);
                break;
            case FieldKind::Speed:
                Observe(number, observed_.*row.speed, ResultFloat(&call.result), row.key);
                break;
            case FieldKind::Clock:
                if (id == row.native) {
                    Observe(number, observed_.*row.number, answer, row.key);
                } else {
                    ObserveFirst(minuteAsked_, observed_.*row.other, answer, row.key);
                }
                break;
            case FieldKind::Handles:
                Observe(number, observed_.*row.handles, Handles(call, row.most), row.key);
                break;
            case FieldKind::Target:
                Observe(number, observed_.*row.target, TargetOf(call, answer, SignatureOf(id).name),
                        row.key);
                break;
            case FieldKind::Controls:
                if (const std::string* name = ControlName(call)) {
                    Held(observed_.*row.controls, *name, answer);
                }
                break;
            case FieldKind::Ped:  // of one ped; the player's own ped's flags go into the world's
                if (row.ped == PedKind::Text && answer != 0) {
                    PedText(call, row.pedText);
                } else if (row.ped == PedKind::Flag || row.ped == PedKind::Test) {
                    PedAnswer(call, row.pedNumber, row.number, answer);
                }
                break;
        }
    }

    // The first answer of a frame is the field's value at the frame's start; a later one must be
    // what the scenario's world answers then, the same, as a scenario changes only there.
    template <class T>
    void Observe(std::size_t row, T& field, const T& answer, const char* key) {
        ObserveFirst(asked_[row], field, answer, key);
    }
    template <class T>
    void ObserveFirst(bool& asked, T& field, const T& answer, const char* key) {
        if (!asked) {
            asked = true;
            field = answer;
        } else if (!Same(field, answer)) {
            Note(std::string("the game's ") + key +
                 " changed in the middle of a frame; a scenario's changes at the frame's start, "
                 "and the import keeps the first answer");
        }
    }
    static bool Same(const Target& left, const Target& right) { return SameTarget(left, right); }
    static bool Same(float left, float right) { return SameSpeed(left, right); }
    template <class T>
    static bool Same(const T& left, const T& right) {
        return left == right;
    }

    // Speech asked of the player's ped: after the plugin's stop, not playing is the world's
    // answer too.
    void PlayerFlag(const WorldRow& row, const RecordedCall& call, YesNo answer) {
        if (ArgValue(call, 0) != observed_.playerPed) {
            if (answer != 0) {
                Note(std::string("the game's ") + row.key +
                     " answered yes of a ped other than the player's; a scenario's game answers it "
                     "for the player alone");
            }
            return;
        }
        if (row.hasStop && stopped_[static_cast<std::size_t>(row.stop)]) {
            // Still playing after the stop: the game's stop takes effect later. The scenario's
            // stop leaves it playing, and the game's next answers say when it ended. A scenario's
            // speech after a stop answers the same all through the frame.
            std::optional<bool>& after = afterStop_[WorldRowNumber(row)];
            if (after && *after != (answer != 0)) {
                Note(std::string("the game's ") + row.key +
                     " answered both yes and no after the plugin's stop in one frame; a "
                     "scenario's answers the same after the stop all through the frame, and the "
                     "import keeps the yes");
            }
            after = after.value_or(false) || answer != 0;
            if (answer == 0) {
                return;
            }
            frame_.playsOnAfterStop[row.key] = AfterStop::Scenario;
        }
        Observe(WorldRowNumber(row), observed_.*row.number, answer, row.key);
    }

    std::vector<int32_t> Handles(const RecordedCall& call, std::size_t most) {
        // The plugin reads the block in 32-bit slots after the capacity in slot 0.
        std::vector<int32_t> handles;
        const std::vector<uint8_t>* block = call.args.size() > 1 ? &call.args[1].written : nullptr;
        for (std::size_t slot = 1; slot <= most; ++slot) {
            int32_t handle = 0;
            if (block != nullptr && block->size() >= (slot + 1) * sizeof handle) {
                std::memcpy(&handle, block->data() + slot * sizeof handle, sizeof handle);
            }
            handles.push_back(handle);
            if (handle != 0) {
                pedHandles_.insert(handle);
            }
        }
        while (!handles.empty() && handles.back() == 0) {
            handles.pop_back();
        }
        return handles;
    }

    Target TargetOf(const RecordedCall& call, int32_t report, const char* which) {
        const RecordedArg* slot = call.args.size() > 1 ? &call.args[1] : nullptr;
        const bool wrote = slot != nullptr && slot->written != slot->block;
        uint64_t written = 0;
        if (slot != nullptr && slot->written.size() >= sizeof written) {
            std::memcpy(&written, slot->written.data(), sizeof written);
        }
        // The plugin takes the slot's low half as the handle.
        const int32_t entity = Low32(written);
        Target target;
        if (report == 0) {
            if (wrote) {
                Note(std::string(which) +
                     " wrote a target but reported none; a scenario's game writes only a target "
                     "it reports");
            }
            return target;
        }
        if (!wrote) {
            target.entity = 1;  // any entity: the slot keeps what the plugin put there
            target.writesSlot = false;
            return target;
        }
        if (entity == 0) {
            Note(std::string(which) +
                 " reported a target and wrote entity 0; a scenario's target 0 is none");
            return target;
        }
        target.entity = entity;
        pedHandles_.insert(entity);
        return target;
    }

    const std::string* ControlName(const RecordedCall& call) {
        const auto hash = static_cast<uint32_t>(ArgValue(call, 1));
        const auto found = names_.find(hash);
        if (found == names_.end()) {
            Note("control", "a control by the hash " + Hex(hash, HexDigits::Upper) +
                                " of no name the plugin hashed (and maybe others)");
            return nullptr;
        }
        return &found->second;
    }

    void Control(const RecordedCall& call, int32_t answer, std::vector<std::string>& list) {
        const std::string* name = ControlName(call);
        // The plugin may ask twice in a frame (two combinations may end on one control): one
        // press all the same.
        if (name != nullptr && answer != 0 &&
            std::find(list.begin(), list.end(), *name) == list.end()) {
            list.push_back(*name);
        }
    }

    void Held(std::set<std::string>& held, const std::string& name, int32_t answer) {
        if (answer != 0) {
            held.insert(name);
            heldYes_.insert(name);
        } else {
            held.erase(name);
        }
    }

    void LearnName(const RecordedCall& call, uint32_t hash) {
        const std::string text = call.args.empty() ? std::string() : call.args[0].text;
        names_[hash] = text;
        if (JoaatHash(text) != hash) {
            Note("hash", "the game's hash of \"" + text + "\" is " + Hex(hash, HexDigits::Upper) +
                             ", a scenario's game's " + Hex(JoaatHash(text), HexDigits::Upper) +
                             " (and maybe other names'); the scenario's game answers by its own");
        }
    }

    // The game's answer whether a ped reported an event of a kind to the player.
    void Event(const RecordedCall& call, bool reported) {
        const int32_t ped = ArgValue(call, 0);
        const int32_t kind = ArgValue(call, 2);
        // Kept from frame to frame, so that a long recording's queries allocate nothing new.
        EventAnswer& answer = eventAnswers_[std::make_pair(ped, kind)];
        const bool first = answer.frame != frame_.number;
        if (first) {
            answer = EventAnswer{frame_.number, reported};
        } else if (answer.reported != reported) {
            Note("event answers",
                 "the game answered both yes and no whether ped " + std::to_string(ped) +
                     " reported " + SocialEventName(kind) +
                     " in one frame (and maybe others); a scenario's events are per ped and "
                     "frame, and the import keeps the yes");
        }
        if (!reported || (!first && answer.reported)) {
            return;
        }
        answer.reported = true;
        if (ArgValue(call, 1) != observed_.playerId) {
            Note("event player",
                 "the game reported an event to a player other than the player's "
                 "id; a scenario's events are reported to the player alone");
            return;
        }
        if (FindSocialEvent(kind) == nullptr) {
            Note("event kind", "a social event of kind " + std::to_string(kind) +
                                   ", which a scenario cannot name (and maybe others)");
            return;
        }
        frame_.events[ped].push_back(kind);
        if (ped != 0) {  // the plugin asks of the empty slots too
            pedHandles_.insert(ped);
        }
    }

    // An entity the plugin asked about: a ped when the game answers 1, as the plugin reads it.
    void EntityKind(int32_t entity, int32_t answer) {
        if (entity == 0 && answer != 0) {
            NoPedAnswered(NativeId::IsEntityPed);
        }
        if (entity == 0 || entity == observed_.playerPed) {
            return;
        }
        pedHandles_.insert(entity);
        if (answer == 1) {
            scenario_.objects.erase(entity);
        } else if (std::find(observed_.nearby.begin(), observed_.nearby.end(), entity) !=
                   observed_.nearby.end()) {
            // A scenario's ped is a ped to every native; the game's may differ native by native.
            Note("entity kind", "the game said entity " + std::to_string(entity) + " is no ped (" +
                                    std::to_string(answer) +
                                    ") while it is among the nearby peds (and maybe others); in a "
                                    "scenario it is a ped");
        } else {
            scenario_.objects[entity] = "entity " + std::to_string(entity);
        }
    }

    Ped& ObservedPed(int32_t handle) {
        pedHandles_.insert(handle);
        touched_.insert(handle);
        const auto found = observedPeds_.find(handle);
        if (found != observedPeds_.end()) {
            return found->second;
        }
        Ped& ped = observedPeds_[handle];
        ped.handle = handle;
        writtenPeds_[handle] = ped;
        return ped;
    }

    void PedText(const RecordedCall& call, std::string Ped::*member) {
        const int32_t handle = ArgValue(call, 0);
        const auto name = names_.find(static_cast<uint32_t>(ArgValue(call, 1)));
        if (name == names_.end()) {
            Note("a ped is of a model by a hash of no name the plugin hashed");
        } else if (handle != 0) {
            ObservedPed(handle).*member = name->second;
        } else {
            NoPedAnswered(*NativeIdOf(call.hash));
        }
    }

    // Handle 0 is no ped in a scenario (an empty nearby slot): its world answers no to every
    // question of it, whatever the game said.
    void NoPedAnswered(NativeId asked) {
        Note("handle 0",
             std::string("the game answered ") + SignatureOf(asked).name +
                 " yes of handle 0 (an empty nearby slot's; and maybe other questions "
                 "of it); a scenario's handle 0 is no ped, of which every answer is no");
    }

    // A ped's answer; the player's own ped's goes into the world's field, by its row.
    void PedAnswer(const RecordedCall& call, YesNo Ped::*member, YesNo WorldFields::*player,
                   int32_t answer) {
        const int32_t handle = ArgValue(call, 0);
        const WorldRow* world = player != nullptr ? WorldRowOf(player) : nullptr;
        if (world != nullptr && handle == observed_.playerPed) {
            Observe(WorldRowNumber(*world), observed_.*player, answer, world->key);
            return;
        }
        if (handle != 0) {
            ObservedPed(handle).*member = answer;
        } else if (answer != 0) {
            NoPedAnswered(*NativeIdOf(call.hash));
        }
    }

    void Draw(const RecordedEvent& event) {
        if (event.bound == 0 || event.bound > kScenarioMaxDrawBound) {
            Note("draw", "a draw below " + std::to_string(event.bound) +
                             ", which a scenario cannot force (and maybe others)");
            return;
        }
        ForcedDraw draw;
        draw.bound = event.bound;
        draw.value = DrawFromSeed(event.value, event.bound);
        draw.frame = frame_.number;
        frame_.draws.push_back(draw);
    }

    // The settings the plugin runs with after reading `file`, for the names of its keys: as the
    // plugin takes a read, no file gives the defaults and a file it cannot use changes nothing.
    void Read(const SettingsFile& file) {
        if (file.read == SettingsFileRead::Read) {
            settings_ = ParseSettings(file.text, settings_).settings;
        } else if (file.read == SettingsFileRead::Missing) {
            settings_ = Settings{};
        }
    }

    void SettingsRead(const RecordedEvent& event) {
        SettingsFile file;
        file.read = static_cast<SettingsFileRead>(event.settingsOutcome);
        if (file.read == SettingsFileRead::Read) {
            file.text = event.settingsText;
        }
        Read(file);
        if (folder_ != file) {
            frame_.settings = file;
            folder_ = file;
        }
    }

    void KeyPresses(uint32_t presses) {
        for (const RecordedKeyBinding& binding : kRecordedKeyBindings) {
            if ((presses & binding.bit) == 0) {
                continue;
            }
            const std::string name = HotKeyName(settings_.*binding.key);
            if (name.empty()) {
                Note("the player pressed one of the plugin's keys that the settings leave unset");
            } else {
                frame_.keyPresses.push_back(name);
            }
        }
    }

    void StateChanges() {
        for (const WorldRow& row : kWorldRows) {
            if (!SameRowValue(row, observed_, written_)) {
                CopyRowValue(row, observed_, frame_.values);
                frame_.given |= WorldRowBit(row);
            }
        }
        for (const int32_t handle : touched_) {
            Ped& written = writtenPeds_[handle];
            const Ped& observed = observedPeds_[handle];
            PedChange change;
            change.handle = handle;
            for (const PedField& field : PedFields()) {
                bool differs = false;
                if (field.ped == PedKind::Text) {
                    differs = observed.*field.pedText != written.*field.pedText;
                    change.values.*field.pedText = observed.*field.pedText;
                } else if (field.ped == PedKind::Flag || field.ped == PedKind::Test) {
                    differs = observed.*field.pedNumber != written.*field.pedNumber;
                    change.values.*field.pedNumber = observed.*field.pedNumber;
                }
                if (differs) {
                    change.given |= PedFieldBit(field);
                }
            }
            written = observed;
            if (change.given != 0) {
                frame_.peds.push_back(change);
            }
        }
    }

    Scenario scenario_;
    ScenarioFrame frame_;
    std::array<CallReader, kNativeCount> readers_{};
    std::map<uint32_t, std::string> names_;
    // The scenario world's fields at the frame's start as written so far, and as the game's
    // answers in the frame show them.
    WorldFields written_;
    WorldFields observed_;
    std::array<bool, kWorldRowCount> asked_{};
    bool minuteAsked_ = false;  // the clock's row is the hour's in asked_
    std::array<bool, kNativeCount> stopped_{};
    std::map<int32_t, Ped> writtenPeds_;
    std::map<int32_t, Ped> observedPeds_;
    std::set<int32_t> touched_;
    std::set<std::string> heldYes_;  // the controls the game answered held in the frame
    // Whether the player's speech played when the game was asked after the plugin's stop.
    std::array<std::optional<bool>, kWorldRowCount> afterStop_{};
    // The game's last answer whether a ped reported a kind of event, and in which frame.
    struct EventAnswer {
        int frame = 0;
        bool reported = false;
    };
    std::map<std::pair<int32_t, int32_t>, EventAnswer> eventAnswers_;
    std::set<int32_t> pedHandles_;
    // Brimmaloch.ini as the scenario's folder holds it, and the settings it gives.
    std::optional<SettingsFile> folder_;
    Settings settings_;
    std::optional<int64_t> lastTime_;
    bool stepChosen_ = false;
    int lastFrame_ = 0;
    int clockVariesIn_ = 0;
    std::vector<std::string> notes_;
    std::set<std::string> noted_;
};

// Whether a recording's start is the plugin's state at a first start: no records, no target, and
// the frame loop's variables as they begin.
bool FreshStart(const recording::StartRecord& start) {
    if (start.startedByKey || !start.peds.empty()) {
        return false;
    }
    const recording::StartRecord fresh = FirstStartSnapshot();
    const auto same = [](const auto& given, const auto& first) {
        return std::all_of(given.begin(), given.end(), [&first](const auto& entry) {
            return std::find(first.begin(), first.end(), entry) != first.end();
        });
    };
    return same(start.values, fresh.values) && same(start.texts, fresh.texts);
}

}  // namespace

ImportedScenario ImportRecording(RecordingReader& reader) {
    Importer importer(reader);
    const RecordingStartInfo& start = reader.Start();
    // A recording begun in the middle of a game starts with the plugin's state from before: the
    // scenario starts with it too.
    if (!FreshStart(start)) {
        importer.StartState(start);
    }
    RecordedFrame frame;
    while (reader.NextFrame(frame)) {
        if (frame.number > kScenarioMaxFrames) {
            importer.Note("the recording is longer than a scenario may be: it is cut at frame " +
                          std::to_string(kScenarioMaxFrames));
            break;
        }
        importer.Frame(frame);
    }
    return importer.Finish();
}

}  // namespace sim
