// A game folder without the script host, or with a host that lacks one of the eight functions
// (an outdated one): Windows refuses the .asi, as it refuses every plugin of this host then, or
// under Wine the plugin stays inert, and the game's process goes on. Each case runs in the game
// folder the build lays out for it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "sim/host/standin/asi_loading.h"
#include "tests/windows/game_folder.h"
#include "tests/windows/standin_log.h"

namespace {

// The folder holds Brimmaloch.asi alone: the module the .asi imports is not found, nothing of
// either stays in the process, and a second try fails the same way.
TEST(NoHostTest, WindowsRefusesTheAsiAndTheProcessGoesOn) {
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        SetLastError(0);
        const HMODULE plugin = standin::LoadAsi(wine_test::AsiInGameFolder());
        const DWORD error = GetLastError();
        EXPECT_EQ(plugin, nullptr);
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        EXPECT_EQ(GetModuleHandleA("Brimmaloch.asi"), nullptr);
        EXPECT_EQ(standin::LoadedHost(), nullptr);
    }
}

// The folder's host has seven of the eight functions (no nativeCall). Windows refuses the .asi
// with "procedure not found" and unloads the host again. Wine instead binds a missing import to
// a stub that ends the process when it is called, and loads the .asi; the stand-in, like the real
// host, would run any script it is given, and the plugin's first native call would end the game.
// So the plugin looks the eight up first: it registers nothing, the frames run without it, its
// unload withdraws nothing, and Brimmaloch.log names what the host lacks.
TEST(PartialHostTest, TheAsiIsRefusedOrStaysInertAndTheProcessGoesOn) {
    SetLastError(0);
    const HMODULE plugin = standin::LoadAsi(wine_test::AsiInGameFolder());
    const DWORD error = GetLastError();
    if (plugin == nullptr) {
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        EXPECT_EQ(GetModuleHandleA("Brimmaloch.asi"), nullptr);
        EXPECT_EQ(standin::LoadedHost(), nullptr) << "the refused .asi's host stays loaded";
        return;
    }
    ASSERT_TRUE(wine_test::UnderWine())
        << "Windows loaded a .asi whose host lacks one of its imports";
    const StandinDriver* driver = standin::LoadedStandin();
    ASSERT_NE(driver, nullptr);
    const HMODULE host = standin::LoadedHost();
    EXPECT_EQ(GetProcAddress(host, "?nativeCall@@YAPEA_KXZ"), nullptr)
        << "the partial host has nativeCall";
    // Held, so that its log can be read after the .asi's unload.
    char hostPath[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(host, hostPath, MAX_PATH), 0U);
    const HMODULE heldHost = LoadLibraryA(hostPath);
    ASSERT_EQ(heldHost, host);
    ASSERT_STREQ(driver->answerSystemCalls(plugin), "");
    EXPECT_EQ(driver->hasScript(), 0);
    EXPECT_EQ(driver->hasKeyboardHandler(), 0);
    driver->runFrames(3);
    driver->sendKeyMessage(0x78, 0, 0, 0);
    driver->note("FreeLibrary");
    EXPECT_NE(FreeLibrary(plugin), FALSE);
    const std::vector<std::string> lifetime = {"FreeLibrary", "FreeConsole"};
    EXPECT_EQ(wine_test::Entries(*driver, 'H'), lifetime);
    EXPECT_TRUE(wine_test::Entries(*driver, 'C').empty()) << "a native was called";
    EXPECT_EQ(GetModuleHandleA("Brimmaloch.asi"), nullptr);
    FreeLibrary(heldHost);

    const std::vector<std::string> log = wine_test::PluginLogLines();
    ASSERT_GE(log.size(), 4U);
    EXPECT_EQ(log[0], "Brimmaloch " BRIMMALOCH_TEST_VERSION);
    EXPECT_EQ(log[1], "module: " + wine_test::AsiInGameFolder());
    EXPECT_EQ(log[2],
              "the script host ScriptHookRDR2.dll lacks ?nativeCall@@YAPEA_KXZ: Brimmaloch "
              "registers nothing and stays inert; install the host's latest version");
    EXPECT_EQ(log[3], "unloaded after 0 frames run, 0 lines spoken");
}

}  // namespace
