// The real Brimmaloch.asi loaded alone from a game folder that holds the stand-in host, as the
// game's ASI loader loads it: the host comes in as the .asi's import, the registrations are made
// at attach, the script runs on a real Windows fibre, keyboard messages arrive from any thread,
// and the unload withdraws everything in order while a host that someone else holds stays.
//
// What each frame asks the game is compared with the Linux simulator's, line for line, by the
// scenario runs; here only the frames that show the fibre at work are checked.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "sim/host/standin/asi_loading.h"
#include "tests/expected_calls.h"
#include "tests/expected_log.h"
#include "tests/windows/game_folder.h"
#include "tests/windows/standin_log.h"

namespace {

using wine_test::Entries;
using wine_test::HostSideAfter;

std::string ModuleFolder(HMODULE module) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    const std::string file(path, length);
    return file.substr(0, file.find_last_of('\\'));
}

expected::Lines Concat(expected::Lines first, const expected::Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The .asi loaded from the game folder, with the stand-in host it brought in.
class LoadingTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(standin::LoadedHost(), nullptr) << "the host must not be loaded beforehand";
        plugin_ = standin::LoadAsi(wine_test::AsiInGameFolder());
        ASSERT_NE(plugin_, nullptr) << "LoadLibrary failed with error " << GetLastError();
        driver_ = standin::LoadedStandin();
        ASSERT_NE(driver_, nullptr) << "the .asi did not bring in the stand-in host";
        // The console release becomes a note, the clock and entropy the world's.
        ASSERT_STREQ(driver_->answerSystemCalls(plugin_), "");
    }

    void TearDown() override {
        if (plugin_ != nullptr) {
            FreeLibrary(plugin_);
        }
    }

    // Holds the host, as another plugin would, so that its driver outlives the .asi's unload.
    HMODULE HoldHost() const {
        char hostPath[MAX_PATH];
        EXPECT_GT(GetModuleFileNameA(standin::LoadedHost(), hostPath, MAX_PATH), 0U);
        return LoadLibraryA(hostPath);
    }

    void Unload() {
        driver_->note("FreeLibrary");
        ASSERT_NE(FreeLibrary(plugin_), FALSE);
        plugin_ = nullptr;
        driver_->note("unloaded");
    }

    HMODULE plugin_ = nullptr;
    const StandinDriver* driver_ = nullptr;
};

TEST_F(LoadingTest, TheAsiBringsTheHostFromItsFolderAndRegistersAtAttach) {
    EXPECT_EQ(ModuleFolder(standin::LoadedHost()), wine_test::GameFolder());
    const std::vector<std::string> registrations = {"scriptRegister", "keyboardHandlerRegister"};
    EXPECT_EQ(Entries(*driver_, 'H'), registrations);
    EXPECT_EQ(driver_->registeredModule(), plugin_) << "registered under the .asi's own handle";
    EXPECT_EQ(driver_->hasScript(), 1);
    EXPECT_EQ(driver_->hasKeyboardHandler(), 1);
}

// Brimmaloch.log, opened at attach beside the .asi, found from the module's own path: the
// version, the path, and at the script's start the settings (none: this folder holds only the
// zip's Brimmaloch.default.ini, which is not read); at unload the count of frames. No frame
// writes to it.
TEST_F(LoadingTest, TheLogBesideTheAsiTellsTheVersionPathSettingsAndUnload) {
    const HMODULE heldHost = HoldHost();
    driver_->runFrames(5);
    Unload();
    FreeLibrary(heldHost);
    const std::vector<std::string> log = wine_test::PluginLogLines();
    std::vector<std::string> expected = expected::DefaultLoadLog(wine_test::AsiInGameFolder());
    expected.push_back("unloaded after 5 frames run, 0 lines spoken");
    EXPECT_EQ(log, expected);
}

// A folder named Brimmaloch.log where the log would go: the plugin registers and runs as always,
// and the log is made in %LOCALAPPDATA%\Brimmaloch, its first line saying why.
TEST_F(LoadingTest, AFolderInTheLogsPlaceMovesTheLogAndChangesNothingElse) {
    const std::string localAppData = wine_test::GameFolder() + "-localappdata";
    const std::string ours = localAppData + "\\Brimmaloch";
    DeleteFileA((ours + "\\Brimmaloch.log").c_str());
    CreateDirectoryA(localAppData.c_str(), nullptr);
    ASSERT_NE(SetEnvironmentVariableA("LOCALAPPDATA", localAppData.c_str()), FALSE);
    const std::vector<std::string> registrations = {"scriptRegister", "keyboardHandlerRegister"};
    EXPECT_EQ(Entries(*driver_, 'H'), registrations);
    driver_->runFrames(2);
    EXPECT_EQ(Entries(*driver_, 'C', 1),
              Concat(expected::StartupCalls(), expected::IdleFrameCalls()));
    EXPECT_EQ(Entries(*driver_, 'C', 2), expected::IdleFrameCalls());
    const HMODULE heldHost = HoldHost();
    Unload();
    FreeLibrary(heldHost);
    EXPECT_EQ(GetFileAttributesA((wine_test::GameFolder() + "\\Brimmaloch.log").c_str()) &
                  FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    expected::Lines log = {
        "Brimmaloch.log cannot be written in the game's folder (a folder named Brimmaloch.log is "
        "in the way, error 5): it is in " +
        ours};
    log = Concat(Concat(log, expected::DefaultLoadLog(wine_test::AsiInGameFolder())),
                 {"unloaded after 2 frames run, 0 lines spoken"});
    EXPECT_EQ(wine_test::ReadLines(ours + "\\Brimmaloch.log"), log);
}

// Each frame resumes the script on its fibre where its wait left it: the start-up runs once,
// then one pass per frame, each ending in one wait of 0.
TEST_F(LoadingTest, TheScriptRunsOnItsFibreOnePassAFrame) {
    driver_->captureTrace(1);
    driver_->runFrames(3);
    driver_->captureTrace(0);
    EXPECT_EQ(Entries(*driver_, 'C', 1),
              Concat(expected::StartupCalls(), expected::IdleFrameCalls()));
    EXPECT_EQ(Entries(*driver_, 'C', 2), expected::IdleFrameCalls());
    EXPECT_EQ(Entries(*driver_, 'C', 3), expected::IdleFrameCalls());
    EXPECT_EQ(HostSideAfter(*driver_, "keyboardHandlerRegister"),
              std::vector<std::string>(3, "scriptWait(0)"));
    EXPECT_TRUE(Entries(*driver_, 'T').empty()) << "an idle game writes no trace";
}

DWORD WINAPI SendFromAnotherThread(LPVOID parameter) {
    static_cast<const StandinDriver*>(parameter)->sendKeyMessage(0x4B, 0, 1, 1);
    return 0;
}

// Keyboard messages come on the game's window thread, between frames; codes of 255 and above
// fall outside the plugin's key table.
TEST_F(LoadingTest, KeyboardMessagesFromAnyThreadLeaveTheFramesAsTheyWere) {
    driver_->runFrames(1);
    driver_->sendKeyMessage(0x4B, 0, 0, 0);
    driver_->sendKeyMessage(254, 1, 1, 1);
    driver_->sendKeyMessage(255, 0, 0, 0);
    driver_->sendKeyMessage(0xFFFFFFFFU, 1, 0, 0);
    const HANDLE other = CreateThread(nullptr, 0, SendFromAnotherThread,
                                      const_cast<StandinDriver*>(driver_), 0, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(WaitForSingleObject(other, INFINITE), WAIT_OBJECT_0);
    CloseHandle(other);
    driver_->runFrames(2);
    EXPECT_EQ(Entries(*driver_, 'C', 2), expected::IdleFrameCalls());
    EXPECT_EQ(Entries(*driver_, 'C', 3), expected::IdleFrameCalls());
}

// The unload releases the console, then withdraws the script, then the keyboard handler. The
// test holds its own reference to the host, as another plugin would: the host stays in the
// process, its state readable, and never hears from the plugin again.
TEST_F(LoadingTest, UnloadWithdrawsInOrderAndLeavesAHostThatIsStillHeld) {
    char hostPath[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(standin::LoadedHost(), hostPath, MAX_PATH), 0U);
    const HMODULE heldHost = LoadLibraryA(hostPath);
    ASSERT_EQ(heldHost, standin::LoadedHost());
    driver_->runFrames(2);

    Unload();
    EXPECT_EQ(GetModuleHandleA("Brimmaloch.asi"), nullptr);
    ASSERT_EQ(standin::LoadedHost(), heldHost) << "the unload took the host with it";
    const std::vector<std::string> unload = {"FreeConsole", "scriptUnregister",
                                             "keyboardHandlerUnregister", "unloaded"};
    EXPECT_EQ(HostSideAfter(*driver_, "FreeLibrary"), unload);
    EXPECT_EQ(driver_->hasScript(), 0);
    EXPECT_EQ(driver_->hasKeyboardHandler(), 0);
    EXPECT_EQ(driver_->registeredModule(), nullptr);

    const size_t callsBefore = Entries(*driver_, 'C').size();
    driver_->runFrames(2);
    driver_->sendKeyMessage(0x4B, 0, 0, 0);
    EXPECT_EQ(Entries(*driver_, 'C').size(), callsBefore) << "no native call after the unload";
    EXPECT_EQ(HostSideAfter(*driver_, "unloaded"), std::vector<std::string>{});
    FreeLibrary(heldHost);
}

// A player with the .asi both in the game's folder and in a mod manager's (mods\\ here): the copy
// loaded second names the first in a log beside itself and stays inert, with nothing registered
// twice, no console released and nothing withdrawn at its unload; the first names the second at
// its script's start and plays as if alone.
// Once the first is unloaded, loading it again is the host's reload (CTRL+R), "load 2", and its
// lines go on in its log.
TEST(SecondCopyTest, ASecondCopyIsNamedAndStaysInertAndAReloadIsStillOne) {
    const std::string first = wine_test::AsiInGameFolder();
    const std::string second = wine_test::GameFolder() + "\\mods\\Brimmaloch.asi";
    DeleteFileA((wine_test::GameFolder() + "\\Brimmaloch.log").c_str());
    HMODULE plugin = standin::LoadAsi(first);
    ASSERT_NE(plugin, nullptr) << "LoadLibrary failed with error " << GetLastError();
    const StandinDriver* driver = standin::LoadedStandin();
    ASSERT_NE(driver, nullptr);
    ASSERT_STREQ(driver->answerSystemCalls(plugin), "");
    char hostPath[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(standin::LoadedHost(), hostPath, MAX_PATH), 0U);
    const HMODULE heldHost = LoadLibraryA(hostPath);

    driver->note("second copy loaded");
    const HMODULE copy = standin::LoadAsi(second);
    ASSERT_NE(copy, nullptr) << "LoadLibrary failed with error " << GetLastError();
    ASSERT_NE(copy, plugin);
    EXPECT_STREQ(driver->answerSystemCalls(copy), "");
    EXPECT_EQ(HostSideAfter(*driver, "second copy loaded"), std::vector<std::string>{})
        << "the second copy registered with the host";
    EXPECT_EQ(driver->registeredModule(), plugin);
    const std::vector<std::string> named = {
        "Brimmaloch " BRIMMALOCH_TEST_VERSION, "module: " + second,
        "another Brimmaloch is loaded from " + first +
            ": this copy registers nothing and stays inert; keep one of the two .asi files"};
    EXPECT_EQ(wine_test::ReadLines(wine_test::GameFolder() + "\\mods\\Brimmaloch.log"), named);

    ASSERT_EQ(driver->loadScenario(standin::WindowsPath(BRIMMALOCH_TEST_GREETING).c_str(), 1, 1), 0)
        << driver->errorText();
    EXPECT_EQ(driver->playScenario([](const char*, void*) {}, nullptr), 0) << driver->errorText();
    driver->note("second copy unloaded");
    ASSERT_NE(FreeLibrary(copy), FALSE);
    EXPECT_EQ(HostSideAfter(*driver, "second copy unloaded"), std::vector<std::string>{});
    EXPECT_EQ(driver->registeredModule(), plugin);
    driver->note("first unloaded");
    ASSERT_NE(FreeLibrary(plugin), FALSE);
    const std::vector<std::string> unload = {"FreeConsole", "scriptUnregister",
                                             "keyboardHandlerUnregister"};
    EXPECT_EQ(HostSideAfter(*driver, "first unloaded"), unload);

    driver->note("loaded again");
    plugin = standin::LoadAsi(first);
    ASSERT_NE(plugin, nullptr);
    const std::vector<std::string> registrations = {"scriptRegister", "keyboardHandlerRegister"};
    EXPECT_EQ(HostSideAfter(*driver, "loaded again"), registrations);
    EXPECT_EQ(driver->registeredModule(), plugin);
    ASSERT_NE(FreeLibrary(plugin), FALSE);
    FreeLibrary(heldHost);

    std::vector<std::string> firstLoad = expected::DefaultLoadLog(first);
    firstLoad.insert(firstLoad.begin() + 2,
                     "another Brimmaloch is loaded from " + second +
                         ": that copy registers nothing and stays inert; keep one of the two .asi "
                         "files");
    std::vector<std::string> log =
        Concat(firstLoad, {"unloaded after 5 frames run, 1 lines spoken",
                           expected::HostReloadLog(2), "Brimmaloch " BRIMMALOCH_TEST_VERSION,
                           "module: " + first, "unloaded after 0 frames run, 0 lines spoken"});
    EXPECT_EQ(wine_test::PluginLogLines(), log);
    EXPECT_EQ(wine_test::ReadLines(wine_test::GameFolder() + "\\mods\\Brimmaloch.log"), named);
}

}  // namespace
