// The natives' hashes, written out here by hand and apart from the list in game/native_list.h.
// The plugin and both simulated worlds take their hashes from that one list, so a wrong or
// swapped hash there would go unseen by every other test: the plugin would call the wrong native
// in the game while the simulator answered it as intended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/native_list.h"
#include "game/natives.h"
#include "sim/answers/hostile_world.h"
#include "sim/host/simulator.h"
#include "sim/world/call_decoding.h"
#include "sim/world/joaat.h"
#include "sim/world/world.h"
#include "tests/host_call.h"

namespace {

using testing_game::CallThroughHost;

// Each constant serves twice: as the hash a wrapper must push, in KnownNatives, and as the hash
// handed straight to the simulated worlds. Keep them as literals: taken from native_hash, the
// checks would compare the list with itself. A native added to the list needs a constant here and
// a row in KnownNatives, or the count check fails.
constexpr uint64_t kGetPlayerPed = 0x096275889B8E0EE0;
constexpr uint64_t kGetPlayerId = 0x217E9DC48139933D;
constexpr uint64_t kHashOfName = 0xFD340785ADF8CFB7;
constexpr uint64_t kMakeVarString = 0xFA925AC00EB830B9;
constexpr uint64_t kShowTitleCard = 0xA6F4216AB10EB08E;
constexpr uint64_t kPedCall77FF8D35 = 0x77FF8D35EEC6BBC4;
constexpr uint64_t kGetNearbyPeds = 0x23F8F5FC7E8C4A6B;
constexpr uint64_t kIsPedOnMount = 0x460BC76A0E10655E;
constexpr uint64_t kGetMountOf = 0xE7E11B8DCBED1058;
constexpr uint64_t kGetEntitySpeed = 0xFB6BA510A533DF81;
constexpr uint64_t kControlPressedThisFrame = 0x580417101DDB492F;
constexpr uint64_t kControlHeld = 0xF3A21BCD95725A4A;
constexpr uint64_t kControlReleasedThisFrame = 0x50F940259D3841E6;
constexpr uint64_t kPlayAmbientSpeech = 0x8E04FEDD28D42462;
constexpr uint64_t kStopScriptedSpeech = 0x79D2F0E66F81D90D;
constexpr uint64_t kIsAmbientSpeechPlaying = 0x9072C8B49907BFAD;
constexpr uint64_t kStopAmbientSpeech = 0xB8BEC0CA6F0EDB0F;
constexpr uint64_t kIsScriptedSpeechPlaying = 0xCC9AA18DCC7084F4;
constexpr uint64_t kSetAmbientVoiceName = 0x6C8065A3B780185B;
constexpr uint64_t kGetLockOnEntity = 0xAE663DDD99C8A670;
constexpr uint64_t kGetFreeAimEntity = 0xA6817C110B830EAD;
constexpr uint64_t kIsEntityPed = 0x97F696ACA466B4E0;
constexpr uint64_t kPedFromEntity = 0x0F16D042BD640EA3;
constexpr uint64_t kIsPedHuman = 0xB980061DA992779D;
constexpr uint64_t kIsPedInCombat = 0x4859F1FC66A6278E;
constexpr uint64_t kGetClockHours = 0xC82CF208C2B19199;
constexpr uint64_t kGetClockMinutes = 0x4E162231B823DBBF;
constexpr uint64_t kIsPedModel = 0xC9D55B1A358A5BF7;
constexpr uint64_t kHasSocialEvent = 0x947E43F544B6AB34;
constexpr uint64_t kIsPedFleeing = 0xBBCCE00B381F8482;
constexpr uint64_t kIsPedInAnyVehicle = 0x997ABD671D25CA0B;
// Names that end in eight hex digits repeat the upper half of their own hash, here 57779B55, so a
// swapped pair among them can be seen by eye.
constexpr uint64_t kPedTest57779B55 = 0x57779B55B83E2BEA;
constexpr uint64_t kPedPlayerTestA454D234 = 0xA454D234E45BB6E5;
constexpr uint64_t kPedTest331550B2 = 0x331550B212014B92;
constexpr uint64_t kPedTest77525BBF = 0x77525BBF433F2CD6;
constexpr uint64_t kPedTest6D9F5FAA = 0x6D9F5FAA7488BA46;
constexpr uint64_t kPedPlayerTestE33F98BD = 0xE33F98BD76490ABC;
// IS_DISABLED_CONTROL_PRESSED and IS_DISABLED_CONTROL_JUST_PRESSED in the game's public native DB
// (alloc8or's rdr3-nativedb-data, the PAD namespace).
constexpr uint64_t kDisabledControlHeld = 0xE2587F8CBBD87B1D;
constexpr uint64_t kDisabledControlPressedThisFrame = 0x91AEF906BCA88877;

// A native as the game knows it, and the plugin's wrapper that calls it.
struct KnownNative {
    // Must be spelled exactly as in the list, since it is compared with the signature's name, with
    // NativeName and with the start of the decoded call.
    const char* name;
    uint64_t hash;
    // The number of slots the wrapper pushes, pointers and zeros included: ShowTitleCard counts 4
    // though two of its arguments are null.
    int argCount;
    // Makes one call with placeholder arguments and drops the result, as only the hash and the
    // argument count are checked. It needs a live simulator to receive the call.
    std::function<void()> callWrapper;
};

// Built on the first call and shared by the tests that walk it. Building it calls no native,
// because the lambdas only run when invoked, so the test that merely compares hashes can use it
// without a simulator. The order of the rows carries no meaning.
const std::vector<KnownNative>& KnownNatives() {
    static const std::vector<KnownNative> natives = {
        {"GetPlayerPed", kGetPlayerPed, 0, [] { GetPlayerPed(); }},
        {"GetPlayerId", kGetPlayerId, 0, [] { GetPlayerId(); }},
        {"HashOfName", kHashOfName, 1, [] { HashOfName("INPUT_HORSE_STOP"); }},
        {"MakeVarString", kMakeVarString, 3,
         [] { MakeVarString(10, "LITERAL_STRING", "Brimmaloch"); }},
        {"ShowTitleCard", kShowTitleCard, 4, [] { ShowTitleCard(nullptr, nullptr, 1, 1); }},
        {"PedCall77FF8D35", kPedCall77FF8D35, 3, [] { PedCall77FF8D35(1, 12, 0); }},
        {"GetNearbyPeds", kGetNearbyPeds, 4, [] { GetNearbyPeds(1, nullptr, -1, -1); }},
        {"IsPedOnMount", kIsPedOnMount, 1, [] { IsPedOnMount(1); }},
        {"GetMountOf", kGetMountOf, 1, [] { GetMountOf(1); }},
        {"GetEntitySpeed", kGetEntitySpeed, 1, [] { GetEntitySpeed(9); }},
        {"ControlPressedThisFrame", kControlPressedThisFrame, 2,
         [] { ControlPressedThisFrame(0, 5); }},
        {"ControlHeld", kControlHeld, 2, [] { ControlHeld(0, 5); }},
        {"ControlReleasedThisFrame", kControlReleasedThisFrame, 2,
         [] { ControlReleasedThisFrame(0, 5); }},
        {"PlayAmbientSpeech", kPlayAmbientSpeech, 2, [] { PlayAmbientSpeech(1, nullptr); }},
        {"StopScriptedSpeech", kStopScriptedSpeech, 2, [] { StopScriptedSpeech(1, 0); }},
        {"IsAmbientSpeechPlaying", kIsAmbientSpeechPlaying, 1, [] { IsAmbientSpeechPlaying(1); }},
        {"StopAmbientSpeech", kStopAmbientSpeech, 2, [] { StopAmbientSpeech(1, 0); }},
        {"IsScriptedSpeechPlaying", kIsScriptedSpeechPlaying, 1,
         [] { IsScriptedSpeechPlaying(1); }},
        {"SetAmbientVoiceName", kSetAmbientVoiceName, 2,
         [] { SetAmbientVoiceName(1, "sadie_adler"); }},
        {"GetLockOnEntity", kGetLockOnEntity, 2, [] { GetLockOnEntity(0, nullptr); }},
        {"GetFreeAimEntity", kGetFreeAimEntity, 2, [] { GetFreeAimEntity(0, nullptr); }},
        {"IsEntityPed", kIsEntityPed, 1, [] { IsEntityPed(20); }},
        {"PedFromEntity", kPedFromEntity, 1, [] { PedFromEntity(20); }},
        {"IsPedHuman", kIsPedHuman, 1, [] { IsPedHuman(20); }},
        {"IsPedInCombat", kIsPedInCombat, 2, [] { IsPedInCombat(1, 0); }},
        {"GetClockHours", kGetClockHours, 0, [] { GetClockHours(); }},
        {"GetClockMinutes", kGetClockMinutes, 0, [] { GetClockMinutes(); }},
        {"IsPedModel", kIsPedModel, 2, [] { IsPedModel(20, 5); }},
        {"HasSocialEvent", kHasSocialEvent, 4, [] { HasSocialEvent(20, 0, 53, 1); }},
        {"IsPedFleeing", kIsPedFleeing, 1, [] { IsPedFleeing(20); }},
        {"IsPedInAnyVehicle", kIsPedInAnyVehicle, 2, [] { IsPedInAnyVehicle(20, 1); }},
        {"PedTest57779B55", kPedTest57779B55, 1, [] { PedTest57779B55(20); }},
        {"PedPlayerTestA454D234", kPedPlayerTestA454D234, 2, [] { PedPlayerTestA454D234(20, 0); }},
        {"PedTest331550B2", kPedTest331550B2, 2, [] { PedTest331550B2(20, 0); }},
        {"PedTest77525BBF", kPedTest77525BBF, 1, [] { PedTest77525BBF(20); }},
        {"PedTest6D9F5FAA", kPedTest6D9F5FAA, 1, [] { PedTest6D9F5FAA(20); }},
        {"PedPlayerTestE33F98BD", kPedPlayerTestE33F98BD, 3,
         [] { PedPlayerTestE33F98BD(20, 0, 0); }},
        {"DisabledControlHeld", kDisabledControlHeld, 2, [] { DisabledControlHeld(0, 5); }},
        {"DisabledControlPressedThisFrame", kDisabledControlPressedThisFrame, 2,
         [] { DisabledControlPressedThisFrame(0, 5); }},
    };
    return natives;
}

// Each wrapper pushes the game's hash and as many arguments as the game takes, and the list names
// and describes the native under that hash.
TEST(NativeHashesTest, EachWrapperCallsTheGamesNativeByItsHash) {
    sim::SimulatorOptions options;
    // With the plugin running, its own calls would land in the same log and upset the count of one
    // call per wrapper.
    options.attach = false;
    sim::Simulator game(options);
    for (const KnownNative& native : KnownNatives()) {
        SCOPED_TRACE(native.name);
        // One game serves all rows, so its call log keeps growing; the size before the call tells
        // this wrapper's entry from earlier ones. The first row goes from 0 to 1, the second from
        // 1 to 2. The check after the call is an ASSERT because back() on an empty log is
        // undefined.
        const std::size_t before = game.world.Calls().size();
        native.callWrapper();
        ASSERT_EQ(game.world.Calls().size(), before + 1);
        const sim::NativeCall& call = game.world.Calls().back();
        EXPECT_EQ(call.hash, native.hash);
        EXPECT_EQ(call.argCount, native.argCount);
        // rfind with position 0 can match only at the very start, and the added parenthesis makes
        // the name match whole, not as the beginning of a longer one.
        EXPECT_EQ(call.decoded.rfind(std::string(native.name) + "(", 0), 0U) << call.decoded;

        // From here the list is checked in both directions, hash to id and id to hash. The ASSERT
        // has to come before the optional is dereferenced.
        const std::optional<NativeId> id = NativeIdOf(native.hash);
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(NativeHash(*id), native.hash);
        // STREQ compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(sim::SignatureOf(*id).name, native.name);
        EXPECT_EQ(sim::SignatureOf(*id).argCount, native.argCount);
        EXPECT_EQ(sim::NativeName(native.hash), native.name);
    }
}

// Nothing in the list is missing from the game's natives above, and no hash stands twice.
TEST(NativeHashesTest, TheListHoldsTheGamesNativesAndNoOthers) {
    std::set<uint64_t> known;
    for (const KnownNative& native : KnownNatives()) {
        // insert reports false when the hash is already in the set, so a hash used by two rows
        // fails under the name of the later one.
        EXPECT_TRUE(known.insert(native.hash).second) << native.name;
    }
    // Ids run without gaps from 0 to kNativeCount - 1, which is what lets a plain index be cast to
    // one.
    for (std::size_t index = 0; index < kNativeCount; ++index) {
        const NativeId id = static_cast<NativeId>(index);
        EXPECT_EQ(known.count(NativeHash(id)), 1U) << sim::SignatureOf(id).name;
        // The lookup gives back a single id per hash, so if two ids shared a hash, at least one of
        // them would not come back as itself.
        EXPECT_EQ(NativeIdOf(NativeHash(id)), id) << sim::SignatureOf(id).name;
    }
    // The loop only shows that the list lies within the table. Equal counts close the other
    // direction: a native in the table but not in the list makes the numbers differ.
    EXPECT_EQ(kNativeCount, known.size());
    EXPECT_FALSE(NativeIdOf(0).has_value());
    // A hash outside the list still gets a printable name, made of "Native0x" and its hex digits
    // without leading zeros.
    EXPECT_EQ(sim::NativeName(0x1234), "Native0x1234");
}

// Turns a pointer into the 64-bit slot value a native receives. The slot does not keep the target
// alive; the callers pass string literals and locals that outlast the call.
uint64_t Address(const void* pointer) {
    return reinterpret_cast<uintptr_t>(pointer);
}

// The simulated world answers the game's hashes: a world where every question has its own answer
// tells a native answered as another apart.
TEST(NativeHashesTest, TheWorldAnswersEachNativeByTheGamesHash) {
    sim::SimulatorOptions options;
    options.attach = false;  // only the host and its world: the calls are the test's
    sim::Simulator game(options);
    sim::World& world = game.world;
    sim::WorldState& state = world.state;
    state.playerPed = 7;
    state.playerId = 3;
    state.playerOnMount = true;
    state.mount = 9;
    // 10.5 is exact in binary, so its bits can be compared: exponent 130 and fraction 0.3125 give
    // 0x41280000. The speed row asks about entity 9, the mount set above.
    state.mountSpeed = 10.5F;
    state.playerInCombat = true;
    state.hour = 13;
    state.minute = 45;
    sim::Ped ped{20, "Dutch", "CS_dutch"};
    ped.fleeing = true;
    // Consecutive values from 11 to 16 for the six tests: if two of them were answered in each
    // other's place, both rows would fail.
    ped.test57779B55 = 11;
    ped.testA454D234 = 12;
    ped.test331550B2 = 13;
    ped.test77525BBF = 14;
    ped.test6D9F5FAA = 15;
    ped.testE33F98BD = 16;
    // Stores a copy, so the fields of ped have to be filled in before this line; later changes to
    // the local would not reach the world.
    state.peds[20] = ped;
    state.events[20] = {53};
    // The state holds control names while the calls pass their hashes. Each control is in one
    // state only, which is what the two rows expecting 0 from the disabled-control natives depend
    // on.
    state.controlsPressed = {"INPUT_PRESSED"};
    state.controlsHeld = {"INPUT_HELD"};
    state.controlsReleased = {"INPUT_RELEASED"};
    // Only the lock-on target is set. The free-aim row therefore expects 0.
    state.lockOn.entity = 20;
    state.ambientSpeechPlaying = true;
    world.BeginFrame();

    const uint64_t held = JoaatHash("INPUT_HELD");
    // Shared by the lock-on and free-aim rows. It starts at zero so that the final comparison
    // covers all 64 bits, even if only the low half is written.
    uint64_t entitySlot = 0;
    // One call made straight through the host, past the wrappers: args are the raw slots, with
    // pointers as addresses, and result is the raw answer, with a float as its bit pattern.
    struct Case {
        const char* name;
        uint64_t hash;
        std::vector<uint64_t> args;
        uint64_t result;
    };
    const std::vector<Case> cases = {
        {"GetPlayerPed", kGetPlayerPed, {}, 7},
        {"GetPlayerId", kGetPlayerId, {}, 3},
        {"HashOfName", kHashOfName, {Address("INPUT_HELD")}, held},
        {"MakeVarString", kMakeVarString, {10, Address("LITERAL_STRING"), Address("x")}, 0x5000},
        {"IsPedOnMount", kIsPedOnMount, {7}, 1},
        {"GetMountOf", kGetMountOf, {7}, 9},
        {"GetEntitySpeed", kGetEntitySpeed, {9}, 0x41280000},  // 10.5f
        {"ControlPressedThisFrame", kControlPressedThisFrame, {0, JoaatHash("INPUT_PRESSED")}, 1},
        {"ControlHeld", kControlHeld, {0, held}, 1},
        {"ControlReleasedThisFrame",
         kControlReleasedThisFrame,
         {0, JoaatHash("INPUT_RELEASED")},
         1},
        {"IsAmbientSpeechPlaying", kIsAmbientSpeechPlaying, {7}, 1},
        {"IsScriptedSpeechPlaying", kIsScriptedSpeechPlaying, {7}, 0},
        {"GetLockOnEntity", kGetLockOnEntity, {0, Address(&entitySlot)}, 1},
        {"GetFreeAimEntity", kGetFreeAimEntity, {0, Address(&entitySlot)}, 0},
        {"IsEntityPed", kIsEntityPed, {20}, 1},
        {"PedFromEntity", kPedFromEntity, {20}, 20},
        {"IsPedHuman", kIsPedHuman, {20}, 1},
        {"IsPedInCombat", kIsPedInCombat, {7, 0}, 1},
        {"GetClockHours", kGetClockHours, {}, 13},
        {"GetClockMinutes", kGetClockMinutes, {}, 45},
        {"IsPedModel", kIsPedModel, {20, JoaatHash("CS_dutch")}, 1},
        {"HasSocialEvent", kHasSocialEvent, {20, 3, 53, 1}, 1},
        {"IsPedFleeing", kIsPedFleeing, {20}, 1},
        {"IsPedInAnyVehicle", kIsPedInAnyVehicle, {20, 1}, 0},
        {"PedTest57779B55", kPedTest57779B55, {20}, 11},
        {"PedPlayerTestA454D234", kPedPlayerTestA454D234, {20, 3}, 12},
        {"PedTest331550B2", kPedTest331550B2, {20, 0}, 13},
        {"PedTest77525BBF", kPedTest77525BBF, {20}, 14},
        {"PedTest6D9F5FAA", kPedTest6D9F5FAA, {20}, 15},
        {"PedPlayerTestE33F98BD", kPedPlayerTestE33F98BD, {20, 3, 0}, 16},
        {"DisabledControlHeld", kDisabledControlHeld, {0, held}, 1},
        {"DisabledControlHeld, not held", kDisabledControlHeld, {0, JoaatHash("INPUT_PRESSED")}, 0},
        {"DisabledControlPressedThisFrame",
         kDisabledControlPressedThisFrame,
         {0, JoaatHash("INPUT_PRESSED")},
         1},
        {"DisabledControlPressedThisFrame, held only",
         kDisabledControlPressedThisFrame,
         {0, held},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hash comes from this file's constants and not from the list, so the right answer
        // shows that the world knows the native by that number.
        EXPECT_EQ(CallThroughHost(game.Core(), c.hash, c.args), c.result);
    }
    // The lock-on row runs before the free-aim row, so finding 20 here also shows that the failed
    // free-aim query did not replace the entity.
    EXPECT_EQ(entitySlot, 20U);

    // The natives whose answer is what they do to the world.
    alignas(8) int32_t nearbyBlock[80] = {31};
    state.nearby = {20};
    // The last two arguments are -1 as a wrapper would push it, zero-extended from 32 bits.
    CallThroughHost(game.Core(), kGetNearbyPeds, {7, Address(nearbyBlock), 0xFFFFFFFF, 0xFFFFFFFF});
    // This relies on the world's default layout of 32-bit slots. In the 8-byte layout slot 1 would
    // be padding and the first handle would be in slot 2.
    EXPECT_EQ(nearbyBlock[1], 20);
    CallThroughHost(game.Core(), kSetAmbientVoiceName, {7, Address("sadie_adler")});
    EXPECT_EQ(state.playerVoice, "sadie_adler");
    // Stopping has to wait until the table has run, since its IsAmbientSpeechPlaying row expects
    // the speech to be still playing.
    CallThroughHost(game.Core(), kStopAmbientSpeech, {7, 0});
    EXPECT_FALSE(state.ambientSpeechPlaying);
    // Switched on only now because the table expects IsScriptedSpeechPlaying to answer 0, and the
    // stop below needs something to clear.
    state.scriptedSpeechPlaying = true;
    CallThroughHost(game.Core(), kStopScriptedSpeech, {7, 0});
    EXPECT_FALSE(state.scriptedSpeechPlaying);
    // The request is a block of eight 64-bit words. The first points to the line, which is what
    // the world must record as spoken; the words after the second are zero.
    alignas(8) const uint64_t speech[8] = {Address("GREET_DUTCH"), Address("SADIE_ADLER")};
    CallThroughHost(game.Core(), kPlayAmbientSpeech, {7, Address(speech)});
    // The log must hold exactly this one line, so none of the earlier calls may have spoken; the
    // ASSERT also guards the index below.
    ASSERT_EQ(world.Spoken().size(), 1U);
    EXPECT_EQ(world.Spoken()[0].line, "GREET_DUTCH");
}

// The hostile world answers the game's hashes too. With its choices run out (every choice 0) each
// of these natives leaves its own mark in the statistics.
TEST(NativeHashesTest, TheHostileWorldAnswersByTheGamesHash) {
    using Stat = int64_t sim::HostileStats::*;
    alignas(8) int32_t nearbyBlock[80] = {31};
    alignas(8) const uint64_t speech[8] = {Address("GREET_DUTCH"), Address("SADIE_ADLER")};
    struct Case {
        const char* name;
        uint64_t hash;
        std::vector<uint64_t> args;
        // A pointer to the counter this native must raise, so that the loop can read any row's
        // counter from the same statistics.
        Stat stat;
    };
    const std::vector<Case> cases = {
        {"PlayAmbientSpeech",
         kPlayAmbientSpeech,
         {1, Address(speech)},
         &sim::HostileStats::speechRequests},
        {"GetNearbyPeds",
         kGetNearbyPeds,
         {1, Address(nearbyBlock), 0xFFFFFFFF, 0xFFFFFFFF},
         &sim::HostileStats::nearbyBlocksSlots32},
        {"GetEntitySpeed", kGetEntitySpeed, {9}, &sim::HostileStats::speedsNotFinite},
        {"HasSocialEvent", kHasSocialEvent, {20, 0, 53, 1}, &sim::HostileStats::eventsReported},
        {"GetClockHours", kGetClockHours, {}, &sim::HostileStats::clockAnswersOutOfRange},
        {"GetClockMinutes", kGetClockMinutes, {}, &sim::HostileStats::clockAnswersOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each row, so its counters show this one call alone. The choices are
        // declared before the world built from them and so outlive it.
        sim::HostileChoices choices(nullptr, 0);
        sim::HostileWorld hostile(choices);
        sim::NativeCall call;
        call.frame = 1;
        call.hash = c.hash;
        call.argCount = static_cast<int>(c.args.size());
        // The copy does not check bounds, so a row may not hold more arguments than the call has
        // slots; the rows here have at most four.
        std::copy(c.args.begin(), c.args.end(), call.args.begin());
        hostile.Answer(call);
        for (const Case& other : cases) {
            // Compares counters, not rows, because both clock natives raise the same one: after
            // GetClockHours the GetClockMinutes row must read 1 as well, and the other four rows
            // 0.
            EXPECT_EQ(hostile.Stats().*other.stat, other.stat == c.stat ? 1 : 0) << other.name;
        }
    }
}

}  // namespace
