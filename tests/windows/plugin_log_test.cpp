// Brimmaloch.log as the real .asi leaves it on the disk: in %LOCALAPPDATA%\Brimmaloch, with the
// recordings, when the game's folder cannot be written; kept across the host's CTRL+R, which
// unloads the .asi and loads it again in the same process; not made at all with [Log] File =
// false. Each case runs in the game folder the build lays out for it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/host/standin/asi_loading.h"
#include "sim/host/standin/read_only_folder.h"
#include "tests/expected_log.h"
#include "tests/windows/game_folder.h"
#include "tests/windows/standin_log.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

Lines DefaultLoad() {
    return expected::DefaultLoadLog(wine_test::AsiInGameFolder());
}

Lines Concat(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The names in a folder.
std::set<std::string> FolderEntries(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The .asi loaded from the game folder, its system calls answered by the stand-in host.
HMODULE LoadPlugin() {
    const HMODULE plugin = standin::LoadAsi(wine_test::AsiInGameFolder());
    EXPECT_NE(plugin, nullptr) << "LoadLibrary failed with error " << GetLastError();
    if (plugin != nullptr) {
        EXPECT_STREQ(standin::LoadedStandin()->answerSystemCalls(plugin), "");
    }
    return plugin;
}

// The game's folder refuses every write (as a read-only mount does, whoever the user is): the log
// and the recording go to %LOCALAPPDATA%\Brimmaloch, made for them, and the log's first line says
// why it is there. Nothing is left in the game's folder.
TEST(PluginLogTest, AGameFolderThatCannotBeWrittenGetsItsLogInLocalAppData) {
    const fs::path gameFolder = wine_test::GameFolder();
    const fs::path localAppData = gameFolder.string() + "-localappdata";
    fs::remove_all(localAppData);
    fs::create_directories(localAppData);
    ASSERT_NE(SetEnvironmentVariableW(L"LOCALAPPDATA", localAppData.wstring().c_str()), FALSE);
    const std::set<std::string> gameFiles = FolderEntries(gameFolder);

    const HMODULE plugin = LoadPlugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(standin::RefuseWritesInFolder(plugin, gameFolder.wstring()));
    standin::LoadedStandin()->runFrames(3);
    ASSERT_NE(FreeLibrary(plugin), FALSE);

    EXPECT_EQ(FolderEntries(gameFolder), gameFiles);
    const fs::path ours = localAppData / "Brimmaloch";
    const Lines log = wine_test::ReadLines((ours / "Brimmaloch.log").string());
    ASSERT_GE(log.size(), 4U);
    EXPECT_EQ(log[0],
              "the game's folder cannot be written: Brimmaloch.log and Brimmaloch-recordings are "
              "in " +
                  ours.string());
    EXPECT_EQ(log[1], "Brimmaloch " BRIMMALOCH_TEST_VERSION);
    EXPECT_EQ(log[2], "module: " + wine_test::AsiInGameFolder());
    // The unload's line, then the recording closed last, in the same folder as the log.
    EXPECT_EQ(log[log.size() - 2], "unloaded after 3 frames run, 0 lines spoken");
    EXPECT_EQ(
        log.back().rfind(
            "recording closed at unload: " + (ours / "Brimmaloch-recordings").string() + "\\", 0),
        0U)
        << log.back();
    std::vector<fs::path> recordings;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(ours / "Brimmaloch-recordings")) {
        recordings.push_back(entry.path());
    }
    ASSERT_EQ(recordings.size(), 1U);
    EXPECT_EQ(recordings[0].extension(), ".bmrec");
    EXPECT_GT(fs::file_size(recordings[0]), 0U);
}

// A file's bytes.
std::string FileBytes(const fs::path& path) {
    std::string bytes(static_cast<size_t>(fs::file_size(path)), '\0');
    std::ifstream file(path, std::ios::binary);
    file.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// %LOCALAPPDATA% pointed at a fresh folder beside the game's, for this test alone.
fs::path FreshLocalAppData() {
    const fs::path localAppData = wine_test::GameFolder() + "-localappdata";
    fs::remove_all(localAppData);
    fs::create_directories(localAppData);
    EXPECT_NE(SetEnvironmentVariableW(L"LOCALAPPDATA", localAppData.wstring().c_str()), FALSE);
    return localAppData;
}

// The game's folder on a full disk: making the empty log there succeeds, its first line does not.
// That file goes again, and the whole log is in %LOCALAPPDATA%\Brimmaloch, saying why; nothing is
// left in the game's folder. The folder holds a Brimmaloch.ini.txt, which the log names as the
// settings likely saved under a hidden extension.
TEST(PluginLogTest, AFullDiskUnderTheGameFolderMovesTheLogToLocalAppData) {
    const fs::path gameFolder = wine_test::GameFolder();
    const fs::path localAppData = FreshLocalAppData();
    std::ofstream(gameFolder / "Brimmaloch.ini.txt", std::ios::binary)
        << "[Voice]\nRiding = false\n";
    const std::set<std::string> gameFiles = FolderEntries(gameFolder);

    const HMODULE plugin = LoadPlugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(standin::FillDiskUnderFolder(plugin, gameFolder.wstring()));
    standin::LoadedStandin()->runFrames(3);
    ASSERT_NE(FreeLibrary(plugin), FALSE);

    EXPECT_EQ(FolderEntries(gameFolder), gameFiles) << "no empty Brimmaloch.log is left";
    const fs::path ours = localAppData / "Brimmaloch";
    Lines load = DefaultLoad();
    const auto noSettings =
        std::find(load.begin(), load.end(), "settings: no Brimmaloch.ini beside the .asi");
    ASSERT_NE(noSettings, load.end());
    load.insert(noSettings + 1,
                "settings: Brimmaloch.ini.txt beside the .asi is not read; it is likely the "
                "settings saved with an extension Windows hides: rename it Brimmaloch.ini");
    EXPECT_EQ(wine_test::ReadLines((ours / "Brimmaloch.log").string()),
              Concat(Concat({"Brimmaloch.log cannot be written in the game's folder (the disk is "
                             "full, error 112): it is in " +
                             ours.string()},
                            load),
                     {"unloaded after 3 frames run, 0 lines spoken"}));
}

// Every file of the game's folder is there after a session with recording on, byte for byte:
// a Brimmaloch-write-check.tmp of the player's own, and even one that bears the name the folder's
// write check would take first in this process. The check takes a name of its own, so the folder
// is not taken for read-only: the log and the recording are made in it.
TEST(PluginLogTest, EveryFileOfThePlayersIsLeftAsItWas) {
    const fs::path gameFolder = wine_test::GameFolder();
    const fs::path localAppData = FreshLocalAppData();
    fs::remove(gameFolder / "Brimmaloch.log");
    fs::remove_all(gameFolder / "Brimmaloch-recordings");
    const std::string pid = std::to_string(GetCurrentProcessId());
    std::ofstream(gameFolder / "Brimmaloch-write-check.tmp", std::ios::binary) << "the player's";
    std::ofstream(gameFolder / ("Brimmaloch-write-check-" + pid + ".tmp"), std::ios::binary)
        << "not the plugin's";
    std::map<std::string, std::string> before;
    for (const fs::directory_entry& entry : fs::directory_iterator(gameFolder)) {
        before[entry.path().filename().string()] = FileBytes(entry.path());
    }

    const HMODULE plugin = LoadPlugin();
    ASSERT_NE(plugin, nullptr);
    standin::LoadedStandin()->runFrames(3);
    ASSERT_NE(FreeLibrary(plugin), FALSE);

    std::set<std::string> namesAfter = FolderEntries(gameFolder);
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_regular_file(gameFolder / name));
        EXPECT_EQ(FileBytes(gameFolder / name), bytes);
        namesAfter.erase(name);
    }
    EXPECT_EQ(namesAfter, (std::set<std::string>{"Brimmaloch-recordings", "Brimmaloch.log"}));
    EXPECT_TRUE(FolderEntries(localAppData).empty()) << "the folder was taken for read-only";
    ASSERT_GE(wine_test::PluginLogLines().size(), 3U);
    EXPECT_EQ(wine_test::PluginLogLines()[0], "Brimmaloch " BRIMMALOCH_TEST_VERSION);
}

// The host's CTRL+R (with ScriptHookRDR2.dev in the game's folder): every .asi unloaded and
// loaded again, while the host stays. The second load registers with the same host, starts
// afresh, speaks and unloads cleanly; its lines follow the first load's in the same log.
TEST(PluginLogTest, TheHostsReloadRegistersStartsSpeaksAndKeepsTheLog) {
    fs::remove(wine_test::GameFolder() + "\\Brimmaloch.log");
    const std::string greeting = standin::WindowsPath(BRIMMALOCH_TEST_GREETING);
    const Lines registrations = {"scriptRegister", "keyboardHandlerRegister"};
    const Lines unload = {"FreeConsole", "scriptUnregister", "keyboardHandlerUnregister"};
    HMODULE heldHost = nullptr;
    const StandinDriver* driver = nullptr;
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        const HMODULE plugin = LoadPlugin();
        ASSERT_NE(plugin, nullptr);
        if (load == 1) {
            driver = standin::LoadedStandin();
            char hostPath[MAX_PATH];
            ASSERT_GT(GetModuleFileNameA(standin::LoadedHost(), hostPath, MAX_PATH), 0U);
            heldHost = LoadLibraryA(hostPath);
            EXPECT_EQ(wine_test::Entries(*driver, 'H'), registrations);
        } else {
            EXPECT_EQ(standin::LoadedStandin(), driver) << "the host went with the first .asi";
            EXPECT_EQ(wine_test::HostSideAfter(*driver, "loaded again"), registrations);
        }
        EXPECT_EQ(driver->registeredModule(), plugin);
        ASSERT_EQ(driver->loadScenario(greeting.c_str(), 1, 1), 0) << driver->errorText();
        const auto ignore = [](const char*, void*) {};
        EXPECT_EQ(driver->playScenario(ignore, nullptr), 0) << driver->errorText();
        driver->note("FreeLibrary");
        ASSERT_NE(FreeLibrary(plugin), FALSE);
        EXPECT_EQ(GetModuleHandleA("Brimmaloch.asi"), nullptr);
        EXPECT_EQ(wine_test::HostSideAfter(*driver, "FreeLibrary"), unload);
        EXPECT_EQ(driver->hasScript(), 0);
        EXPECT_EQ(driver->hasKeyboardHandler(), 0);
        driver->note("loaded again");
    }
    FreeLibrary(heldHost);
    EXPECT_EQ(FolderEntries(wine_test::GameFolder()),
              (std::set<std::string>{"Brimmaloch.asi", "Brimmaloch.log", "ScriptHookRDR2.dll"}))
        << "the check that the folder can be written leaves nothing behind";

    const Lines spoke = {"unloaded after 5 frames run, 1 lines spoken"};
    const Lines expected =
        Concat(Concat(Concat(DefaultLoad(), spoke), {expected::HostReloadLog(2)}),
               Concat(DefaultLoad(), spoke));
    EXPECT_EQ(wine_test::PluginLogLines(), expected);
}

// [Log] File = false, with Trace = true: no Brimmaloch.log, not even an empty one, and nothing
// else left in the game's folder; nor by the host's next load, whose script never runs (the game
// quits at its menu), nor by a second copy loaded with it from a mod manager's folder, which stays
// inert: the last settings read in the process switched the log off.
TEST(PluginLogTest, FileFalseLeavesNoLogBehindAlsoForALaterLoadWhoseScriptNeverRuns) {
    const fs::path gameFolder = wine_test::GameFolder();
    const std::set<std::string> gameFiles = FolderEntries(gameFolder);
    ASSERT_EQ(gameFiles.count("Brimmaloch.log"), 0U);
    HMODULE heldHost = nullptr;
    for (const int frames : {3, 0}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        const HMODULE plugin = LoadPlugin();
        ASSERT_NE(plugin, nullptr);
        if (heldHost == nullptr) {
            char hostPath[MAX_PATH];
            ASSERT_GT(GetModuleFileNameA(standin::LoadedHost(), hostPath, MAX_PATH), 0U);
            heldHost = LoadLibraryA(hostPath);
        }
        if (frames == 0) {
            const HMODULE copy =
                standin::LoadAsi((gameFolder / "mods" / "Brimmaloch.asi").string());
            ASSERT_NE(copy, nullptr) << "LoadLibrary failed with error " << GetLastError();
            ASSERT_NE(FreeLibrary(copy), FALSE);
            EXPECT_EQ(FolderEntries(gameFolder / "mods"), std::set<std::string>{"Brimmaloch.asi"});
        }
        standin::LoadedStandin()->runFrames(frames);
        ASSERT_NE(FreeLibrary(plugin), FALSE);
        EXPECT_EQ(FolderEntries(gameFolder), gameFiles);
    }
    FreeLibrary(heldHost);
}

// A game that quits at its menu: the script never runs, so no settings are read, and the unload
// leaves the lines held since the attach in a log made anew, in place of last session's.
TEST(PluginLogTest, ALoadWhoseScriptNeverRunsReplacesLastSessionsLog) {
    const std::string path = wine_test::GameFolder() + "\\Brimmaloch.log";
    std::ofstream(path, std::ios::binary) << "last session's line\r\n";
    const HMODULE plugin = LoadPlugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(FreeLibrary(plugin), FALSE);
    EXPECT_EQ(wine_test::PluginLogLines(), (Lines{"Brimmaloch " BRIMMALOCH_TEST_VERSION,
                                                  "module: " + wine_test::AsiInGameFolder(),
                                                  "unloaded after 0 frames run, 0 lines spoken"}));
}

// The marks the process keeps in its environment are its own: one inherited from a parent
// process, or with a path that is not the plugin's log, is no mark, and this is the first load,
// with a fresh log beside the .asi; the file a stray mark names is left as it was.
TEST(PluginLogTest, MarksOfAnotherProcessOrOfAnotherFileAreNotTaken) {
    const std::string gameFolder = wine_test::GameFolder();
    const std::string log = gameFolder + "\\Brimmaloch.log";
    const std::string other = gameFolder + "\\notes.txt";
    const std::string pid = std::to_string(GetCurrentProcessId());
    const std::string otherPid = std::to_string(GetCurrentProcessId() + 4);
    struct Case {
        const char* name;
        std::string loads;
        std::string logMark;
    };
    const Case cases[] = {
        {"a parent's marks", otherPid + "|1", otherPid + "|" + log},
        {"marks with no process id", "1", log},
        {"a log mark of this process that names another file", "", pid + "|" + other},
        {"a log mark of another process that names another file", otherPid + "|3",
         otherPid + "|" + other},
    };
    // Held across the cases, as the host stays through its reloads: it runs the script on the
    // loader's thread made a fibre, once a process.
    HMODULE heldHost = nullptr;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::ofstream(log, std::ios::binary) << "last session's line\r\n";
        std::ofstream(other, std::ios::binary) << "the player's own notes\r\n";
        SetEnvironmentVariableA("BRIMMALOCH_LOADS",
                                test.loads.empty() ? nullptr : test.loads.c_str());
        SetEnvironmentVariableA("BRIMMALOCH_LOG", test.logMark.c_str());
        const HMODULE plugin = LoadPlugin();
        ASSERT_NE(plugin, nullptr);
        const StandinDriver* driver = standin::LoadedStandin();
        if (heldHost == nullptr) {
            char hostPath[MAX_PATH];
            ASSERT_GT(GetModuleFileNameA(standin::LoadedHost(), hostPath, MAX_PATH), 0U);
            heldHost = LoadLibraryA(hostPath);
        }
        ASSERT_EQ(
            driver->loadScenario(standin::WindowsPath(BRIMMALOCH_TEST_GREETING).c_str(), 1, 1), 0)
            << driver->errorText();
        EXPECT_EQ(driver->playScenario([](const char*, void*) {}, nullptr), 0)
            << driver->errorText();
        ASSERT_NE(FreeLibrary(plugin), FALSE);
        EXPECT_EQ(wine_test::PluginLogLines(),
                  Concat(DefaultLoad(), {"unloaded after 5 frames run, 1 lines spoken"}));
        EXPECT_EQ(wine_test::ReadLines(other), Lines{"the player's own notes"});
    }
    FreeLibrary(heldHost);
    fs::remove(other);
}

}  // namespace

// A log that an earlier load of this process began (the marks the process keeps in its
// environment say so), a few lines short of 64 MB: the next load goes on with it, with every
// trace line copied, until the line that says it is full; nothing comes after, the unload's line
// included.
TEST(PluginLogTest, ATraceFilledLogStopsAt64MegabytesWithALineThatSaysSo) {
    const std::string path = wine_test::GameFolder() + "\\Brimmaloch.log";
    constexpr LONGLONG kBound = LONGLONG{64} << 20;
    constexpr LONGLONG kBefore = kBound - 400;
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = kBefore;
    EXPECT_NE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN), FALSE);
    EXPECT_NE(SetEndOfFile(file), FALSE);
    CloseHandle(file);
    const std::string pid = std::to_string(GetCurrentProcessId());
    ASSERT_NE(SetEnvironmentVariableA("BRIMMALOCH_LOADS", (pid + "|1").c_str()), FALSE);
    ASSERT_NE(SetEnvironmentVariableA("BRIMMALOCH_LOG", (pid + "|" + path).c_str()), FALSE);

    const HMODULE plugin = LoadPlugin();
    ASSERT_NE(plugin, nullptr);
    const StandinDriver* driver = standin::LoadedStandin();
    ASSERT_EQ(driver->loadScenario(standin::WindowsPath(BRIMMALOCH_TEST_GREETING).c_str(), 1, 1), 0)
        << driver->errorText();
    EXPECT_EQ(driver->playScenario([](const char*, void*) {}, nullptr), 0) << driver->errorText();
    ASSERT_NE(FreeLibrary(plugin), FALSE);

    const fs::path log = path;
    EXPECT_LE(static_cast<LONGLONG>(fs::file_size(log)), kBound);
    std::ifstream in(path, std::ios::binary);
    in.seekg(kBefore);
    Lines added;
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        added.push_back(line);
    }
    in.close();
    fs::remove(log);
    ASSERT_GE(added.size(), 2U);
    EXPECT_EQ(added.front(), expected::HostReloadLog(2));
    EXPECT_EQ(added.back(), expected::kFullLog);
}
