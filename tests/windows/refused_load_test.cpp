// A game folder without the script host, or with a host that lacks one of the eight functions
// (an outdated one): Windows refuses the .asi, as it refuses every plugin of this host then, and
// the game's process goes on. Each case runs in the game folder the build lays out for it.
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
// a stub that raises an exception only when it is called, and loads the .asi: the plugin's attach
// and detach call only functions the host has, so the process goes on there too, and the
// registrations come and go as with a complete host. (A frame would call the stub; none is run.)
TEST(PartialHostTest, TheAsiIsRefusedOrLoadedWithoutTheMissingFunctionAndTheProcessGoesOn) {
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
    driver->note("FreeLibrary");
    EXPECT_NE(FreeLibrary(plugin), FALSE);
    const std::vector<std::string> lifetime = {"scriptRegister",   "keyboardHandlerRegister",
                                               "FreeLibrary",      "FreeConsole",
                                               "scriptUnregister", "keyboardHandlerUnregister"};
    EXPECT_EQ(wine_test::Entries(*driver, 'H'), lifetime);
    EXPECT_EQ(GetModuleHandleA("Brimmaloch.asi"), nullptr);
    FreeLibrary(heldHost);
}

}  // namespace
