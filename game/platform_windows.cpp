// The process around the plugin, in the game: the steady clock (the performance counter), the
// system's random device, the tick count and the console.
#include <windows.h>

#include <charconv>
#include <cstdint>
#include <random>

#include "game/platform.h"
#include "game/text_fit.h"

// The performance counter in nanoseconds, converted as MSVC's std::chrono::steady_clock converts
// it: whole seconds, then the remaining counts scaled to nanoseconds, so that the product never
// overflows for any counter value the machine reaches. Read directly rather than through the
// C++ library, whose MinGW builds take the clock from a threads runtime that the game's process
// does not need.
int64_t ReadSteadyClockNanos() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    constexpr int64_t kNanosPerSecond = 1000000000;
    const int64_t perSecond = frequency.QuadPart;
    const int64_t whole = counter.QuadPart / perSecond;
    const int64_t part = counter.QuadPart % perSecond;
    return whole * kNanosPerSecond + part * kNanosPerSecond / perSecond;
}

// The bound is the simulated device's: it checks a scenario's forced draws against it.
uint32_t ReadRandomDevice(uint32_t /*drawBound*/) {
#if defined(__GLIBCXX__)
    // MinGW's libstdc++ would take the processor's RDRAND instruction by default. rand_s from
    // msvcrt.dll is the system's own source, the one MSVC's random device reads, and unlike an
    // instruction it is a call that a test host can answer, for a reproducible run.
    std::random_device device("rand_s");
#else
    std::random_device device;
#endif
    return device();
}

uint32_t ReadTickCount() {
    return GetTickCount();
}

void ReleaseConsole() {
    FreeConsole();
}

namespace {

// Long enough for any folder the game can be installed in (the loader itself stops at 32767).
constexpr DWORD kPathCapacity = 4096;
wchar_t moduleFolder[kPathCapacity];  // the module's folder, with its final backslash
wchar_t modulePath[kPathCapacity];
char modulePathUtf8[kPathCapacity * 3];
char otherModuleUtf8[kPathCapacity * 3];
// Another copy of the library was loaded first in this process: this one leaves the marks alone.
bool anotherCopyLoaded = false;
// The loader is calling the library's entry point, which holds its lock.
bool loaderLockHeld = false;
char logFolderUtf8[kPathCapacity * 3];
HANDLE pluginLog = INVALID_HANDLE_VALUE;

// The marks the process keeps across the host's reloads of the library, in its environment: how
// many times the library has been loaded, the full path of the log the process began, the module
// loaded now (set at attach, cleared at detach: a second copy finds it set), the second copy
// loaded now, for the first to name, and whether the last settings read said [Log] File = false. A
// child process inherits the environment, so each mark begins with the process id and "|", and one
// of another process is taken as no mark at all.
constexpr wchar_t kLoadsVariable[] = L"BRIMMALOCH_LOADS";
constexpr wchar_t kLogVariable[] = L"BRIMMALOCH_LOG";
constexpr wchar_t kModuleVariable[] = L"BRIMMALOCH_MODULE";
constexpr wchar_t kLogOffVariable[] = L"BRIMMALOCH_LOG_OFF";
constexpr wchar_t kSecondCopyVariable[] = L"BRIMMALOCH_SECOND_COPY";
constexpr DWORD kCountCapacity = 12;
constexpr DWORD kMarkCapacity = kCountCapacity + kPathCapacity;

// `length` characters of `text` in UTF-8, cut where `utf8` ends.
template <size_t kCapacity>
void ToUtf8(const wchar_t* text, DWORD length, char (&utf8)[kCapacity]) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8,
                                          static_cast<int>(kCapacity - 1), nullptr, nullptr);
    utf8[bytes > 0 ? bytes : 0] = '\0';
}

// The module's path, and its folder for the files beside it. False if it cannot be known.
bool FindModuleFolder(HMODULE module) {
    wchar_t path[kPathCapacity];
    const DWORD length = GetModuleFileNameW(module, path, kPathCapacity);
    if (length == 0 || length >= kPathCapacity) {
        return false;
    }
    ToUtf8(path, length, modulePathUtf8);
    for (DWORD index = 0; index <= length; ++index) {
        modulePath[index] = path[index];
    }
    DWORD folderLength = length;
    while (folderLength > 0 && path[folderLength - 1] != L'\\' && path[folderLength - 1] != L'/') {
        --folderLength;
    }
    for (DWORD index = 0; index < folderLength; ++index) {
        moduleFolder[index] = path[index];
    }
    moduleFolder[folderLength] = L'\0';
    return true;
}

// `folder` followed by `name`, or false if that does not fit. `folder` may be `path` itself.
bool JoinPath(const wchar_t* folder, const wchar_t* name, wchar_t (&path)[kPathCapacity]) {
    DWORD length = 0;
    for (const wchar_t* part : {folder, name}) {
        for (const wchar_t* from = part; *from != L'\0'; ++from) {
            if (length + 1 >= kPathCapacity) {
                return false;
            }
            path[length++] = *from;
        }
    }
    path[length] = L'\0';
    return true;
}

bool PathBesideModule(const wchar_t* name, wchar_t (&path)[kPathCapacity]) {
    return JoinPath(moduleFolder, name, path);
}

// `value` written in decimal at `text`, which has room; returns where it ends.
wchar_t* PutNumber(wchar_t* text, uint32_t value) {
    wchar_t digits[kCountCapacity];
    DWORD count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) {
        *text++ = digits[--count];
    }
    return text;
}

// The length of a text that ends in '\0'.
DWORD TextLength(const wchar_t* text) {
    DWORD length = 0;
    while (text[length] != L'\0') {
        ++length;
    }
    return length;
}

// Whether a file can be made in the module's folder: one of this process's own is made and is
// gone again at once (the system deletes it as its handle closes, also should the process die in
// between). Its name holds the process id, so that games started at once from one folder do not
// meet, and CREATE_NEW never opens, let alone deletes, a file that was there before: a name that
// is taken is no answer, and the next is tried. Only a refusal says the folder is read-only; any
// other failure (a folder busy with another program's scan, say) is taken as writable, and the
// file made there says more.
bool ModuleFolderWritable() {
    for (DWORD attempt = 0; attempt < 10; ++attempt) {
        // Brimmaloch-write-check-<process id>.tmp, then <process id>-1 and so on.
        wchar_t name[64] = L"Brimmaloch-write-check-";
        wchar_t* end = PutNumber(name + TextLength(name), GetCurrentProcessId());
        if (attempt > 0) {
            *end++ = L'-';
            end = PutNumber(end, attempt);
        }
        for (const wchar_t* suffix = L".tmp"; *suffix != L'\0'; ++suffix) {
            *end++ = *suffix;
        }
        *end = L'\0';
        wchar_t path[kPathCapacity];
        if (moduleFolder[0] == L'\0' || !PathBesideModule(name, path)) {
            return false;
        }
        const HANDLE check = CreateFileW(
            path, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (check != INVALID_HANDLE_VALUE) {
            CloseHandle(check);
            return true;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
            return false;
        }
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return true;
        }
    }
    return true;
}

bool FindLocalAppDataFolder(wchar_t (&folder)[kPathCapacity]);

// The folder the plugin's files go in, with its final backslash: the module's own if it can be
// written, else %LOCALAPPDATA%\Brimmaloch, made if need be. A name in the module's folder that is
// taken (a file where a folder should be) is no reason to move: the file made there fails. False
// when no folder can be had.
bool FindFilesFolder(wchar_t (&folder)[kPathCapacity], bool& inLocalAppData) {
    inLocalAppData = !ModuleFolderWritable();
    if (!inLocalAppData) {
        return moduleFolder[0] != L'\0' && JoinPath(moduleFolder, L"", folder);
    }
    return FindLocalAppDataFolder(folder);
}

// %LOCALAPPDATA%\Brimmaloch, made if need be, with its final backslash.
bool FindLocalAppDataFolder(wchar_t (&folder)[kPathCapacity]) {
    wchar_t localAppData[kPathCapacity];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", localAppData, kPathCapacity);
    if (length == 0 || length >= kPathCapacity ||
        !JoinPath(localAppData, localAppData[length - 1] == L'\\' ? L"Brimmaloch" : L"\\Brimmaloch",
                  folder)) {
        return false;
    }
    if (CreateDirectoryW(folder, nullptr) == 0 && GetLastError() != ERROR_ALREADY_EXISTS) {
        return false;
    }
    return JoinPath(folder, L"\\", folder);
}

// The value of this process's mark `name` into `value`; false when there is none, or it is another
// process's (inherited), or it does not fit.
bool ReadMark(const wchar_t* name, wchar_t (&value)[kPathCapacity]) {
    wchar_t mark[kMarkCapacity];
    const DWORD length = GetEnvironmentVariableW(name, mark, kMarkCapacity);
    if (length == 0 || length >= kMarkCapacity) {
        return false;
    }
    wchar_t process[kCountCapacity + 1];
    wchar_t* end = PutNumber(process, GetCurrentProcessId());
    *end++ = L'|';
    DWORD at = 0;
    for (const wchar_t* c = process; c != end; ++c, ++at) {
        if (at >= length || mark[at] != *c) {
            return false;
        }
    }
    if (length - at >= kPathCapacity) {
        return false;
    }
    for (DWORD index = 0; at + index <= length; ++index) {
        value[index] = mark[at + index];
    }
    return true;
}

void WriteMark(const wchar_t* name, const wchar_t* value) {
    wchar_t mark[kMarkCapacity];
    wchar_t* end = PutNumber(mark, GetCurrentProcessId());
    *end++ = L'|';
    for (; *value != L'\0' && end + 1 < mark + kMarkCapacity; ++value) {
        *end++ = *value;
    }
    *end = L'\0';
    SetEnvironmentVariableW(name, mark);
}

// The number in a process mark, or 0 for none.
uint32_t ReadCountMark(const wchar_t* name) {
    wchar_t text[kPathCapacity];
    if (!ReadMark(name, text) || text[0] == L'\0') {
        return 0;
    }
    uint32_t count = 0;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        if (*c < L'0' || *c > L'9' || count > 100000000U) {
            return 0;
        }
        count = count * 10 + static_cast<uint32_t>(*c - L'0');
    }
    return count;
}

void WriteCountMark(const wchar_t* name, uint32_t count) {
    wchar_t text[kCountCapacity];
    *PutNumber(text, count) = L'\0';
    WriteMark(name, text);
}

bool SamePath(const wchar_t* one, const wchar_t* other) {
    return CompareStringOrdinal(one, -1, other, -1, TRUE) == CSTR_EQUAL;
}

// The log the process began, from its mark: only a path where this library makes its log (beside
// the module, or in %LOCALAPPDATA%\Brimmaloch), so that a mark set by anything else writes into no
// file of its own. A second copy goes on with no log of the first.
bool ReadLogMark(wchar_t (&path)[kPathCapacity]) {
    if (anotherCopyLoaded || !ReadMark(kLogVariable, path)) {
        return false;
    }
    wchar_t own[kPathCapacity];
    if (PathBesideModule(L"Brimmaloch.log", own) && SamePath(path, own)) {
        return true;
    }
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", own, kPathCapacity);
    return length > 0 && length < kPathCapacity &&
           JoinPath(own,
                    own[length - 1] == L'\\' ? L"Brimmaloch\\Brimmaloch.log"
                                             : L"\\Brimmaloch\\Brimmaloch.log",
                    own) &&
           SamePath(path, own);
}

// Whether the first copy's log is `path`: a second copy beside it leaves that file alone.
bool FirstCopysLog(const wchar_t* path) {
    wchar_t marked[kPathCapacity];
    return anotherCopyLoaded && ReadMark(kLogVariable, marked) && SamePath(marked, path);
}

void WriteLogMark(const wchar_t* path) {
    if (!anotherCopyLoaded) {
        WriteMark(kLogVariable, path);
    }
}

}  // namespace

// A module mark that names another module still loaded is a second copy's: the host's reload
// unloads the library (clearing the mark) before it loads it again, and the same file loaded twice
// is one module. A mark whose module is gone (its detach never ran) is no copy.
uint32_t FindPluginModule(ModuleHandle module) {
    anotherCopyLoaded = false;
    otherModuleUtf8[0] = '\0';
    const bool found = FindModuleFolder(static_cast<HMODULE>(module));
    wchar_t marked[kPathCapacity];
    if (ReadMark(kModuleVariable, marked) && marked[0] != L'\0' &&
        (!found || !SamePath(marked, modulePath)) && GetModuleHandleW(marked) != nullptr) {
        anotherCopyLoaded = true;
        ToUtf8(marked, TextLength(marked), otherModuleUtf8);
        if (found) {
            WriteMark(kSecondCopyVariable, modulePath);
        }
        return 0;
    }
    if (found) {
        WriteMark(kModuleVariable, modulePath);
    }
    const uint32_t before = ReadCountMark(kLoadsVariable);
    const uint32_t load = before < 1000000000U ? before + 1 : before;
    WriteCountMark(kLoadsVariable, load);
    return load;
}

const char* OtherPluginModulePath() {
    return otherModuleUtf8;
}

const char* SecondPluginModulePath() {
    static char secondUtf8[kPathCapacity * 3];
    secondUtf8[0] = '\0';
    wchar_t marked[kPathCapacity];
    if (!anotherCopyLoaded && ReadMark(kSecondCopyVariable, marked) && marked[0] != L'\0' &&
        !SamePath(marked, modulePath) && GetModuleHandleW(marked) != nullptr) {
        ToUtf8(marked, TextLength(marked), secondUtf8);
    }
    return secondUtf8;
}

void ReleasePluginModule() {
    const wchar_t* mark = anotherCopyLoaded ? kSecondCopyVariable : kModuleVariable;
    wchar_t marked[kPathCapacity];
    if (ReadMark(mark, marked) && SamePath(marked, modulePath)) {
        SetEnvironmentVariableW(mark, nullptr);
    }
}

void NoteLoaderLock(bool held) {
    loaderLockHeld = held;
}

void MarkLogFileSetting(bool file) {
    if (anotherCopyLoaded) {
        return;
    }
    if (file) {
        SetEnvironmentVariableW(kLogOffVariable, nullptr);
    } else {
        WriteMark(kLogOffVariable, L"");
    }
}

bool LogFileSwitchedOff() {
    wchar_t value[kPathCapacity];
    return ReadMark(kLogOffVariable, value);
}

namespace {

wchar_t logPath[kPathCapacity];  // the open log's
// The open log was made anew (emptied) by this process, beside the module or not; the error of
// its last write that failed.
bool logMadeAnew = false;
bool logMadeInGameFolder = false;
DWORD logWriteError = 0;

// Makes Brimmaloch.log anew in `folder` (with its final backslash), emptied. Others may read it
// while the game runs.
bool MakeLogIn(const wchar_t* folder) {
    if (!JoinPath(folder, L"Brimmaloch.log", logPath)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    pluginLog = CreateFileW(logPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    logMadeAnew = pluginLog != INVALID_HANDLE_VALUE;
    return logMadeAnew;
}

// Why the log cannot be in the game's folder, with the error's number, in words of our own for
// the usual failures: the system's words (FormatMessageW) may load modules, and a refusal at
// attach opens the log under the loader lock.
void NameLogFailure(DWORD error, char (&words)[sizeof PluginLogOpening::movedBecause]) {
    const DWORD attributes = GetFileAttributesW(logPath);
    const char* reason = "";
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = "a folder named Brimmaloch.log is in the way, ";
    } else if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        reason = "the disk is full, ";
    } else if (error == ERROR_ACCESS_DENIED) {
        reason = "access is denied, ";
    } else if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        reason = "another program holds the file, ";
    } else if (error == ERROR_WRITE_PROTECT) {
        reason = "the disk is write-protected, ";
    }
    size_t at = 0;
    for (const char* c = reason; *c != '\0' && at + 1 < sizeof words; ++c) {
        words[at++] = *c;
    }
    for (const char* c = "error "; *c != '\0' && at + 1 < sizeof words; ++c) {
        words[at++] = *c;
    }
    const std::to_chars_result number = std::to_chars(words + at, words + sizeof words - 1, error);
    if (number.ec == std::errc{}) {
        at = static_cast<size_t>(number.ptr - words);
    }
    words[at] = '\0';
}

// Made in %LOCALAPPDATA%\Brimmaloch since the game's folder's log failed with `error`.
void MakeLogInLocalAppData(PluginLogOpening& opening, DWORD error) {
    NameLogFailure(error, opening.movedBecause);
    wchar_t folder[kPathCapacity];
    opening.inLocalAppData = true;
    opening.open = FindLocalAppDataFolder(folder) && MakeLogIn(folder);
}

// The process's mark of the log, and the folder the log names. A log that goes on is beside the
// module or not as its path says.
void NoteLogOpened(PluginLogOpening& opening) {
    LARGE_INTEGER size;
    if (opening.goesOn && GetFileSizeEx(pluginLog, &size) != FALSE) {
        opening.bytesBefore = static_cast<uint64_t>(size.QuadPart);
    }
    if (!opening.goesOn) {
        WriteLogMark(logPath);
    }
    DWORD folderLength = 0;
    for (DWORD index = 0; logPath[index] != L'\0'; ++index) {
        if (logPath[index] == L'\\' || logPath[index] == L'/') {
            folderLength = index;
        }
    }
    if (opening.goesOn) {
        DWORD moduleFolderLength = 0;
        while (moduleFolder[moduleFolderLength] != L'\0') {
            ++moduleFolderLength;
        }
        opening.inLocalAppData =
            moduleFolderLength != folderLength + 1 ||
            CompareStringOrdinal(logPath, static_cast<int>(folderLength), moduleFolder,
                                 static_cast<int>(folderLength), TRUE) != CSTR_EQUAL;
    }
    ToUtf8(logPath, folderLength, logFolderUtf8);
}

}  // namespace

PluginLogOpening OpenPluginLog() {
    ClosePluginLog();
    PluginLogOpening opening;
    wchar_t(&path)[kPathCapacity] = logPath;
    opening.goesOn = ReadLogMark(path);
    if (opening.goesOn) {
        // A log that goes on is only ever appended to (its size read first).
        pluginLog = CreateFileW(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        opening.open = pluginLog != INVALID_HANDLE_VALUE;
    } else {
        wchar_t folder[kPathCapacity];
        wchar_t own[kPathCapacity];
        if (!FindFilesFolder(folder, opening.inLocalAppData) ||
            !JoinPath(folder, L"Brimmaloch.log", own) || FirstCopysLog(own)) {
            return opening;
        }
        opening.open = MakeLogIn(folder);
        logMadeInGameFolder = opening.open && !opening.inLocalAppData;
        if (!opening.open && !opening.inLocalAppData) {
            MakeLogInLocalAppData(opening, GetLastError());
        }
    }
    if (opening.open) {
        NoteLogOpened(opening);
    }
    return opening;
}

PluginLogOpening MovePluginLog() {
    const DWORD error = logWriteError;
    const bool wasMadeInGameFolder = logMadeAnew && logMadeInGameFolder;
    const bool wasMadeAnew = logMadeAnew;
    ClosePluginLog();
    PluginLogOpening opening;
    if (!wasMadeAnew) {
        return opening;
    }
    // Emptied by this process, and nothing of ours reached it.
    DeleteFileW(logPath);
    if (!anotherCopyLoaded) {
        SetEnvironmentVariableW(kLogVariable, nullptr);
    }
    if (wasMadeInGameFolder) {
        MakeLogInLocalAppData(opening, error);
        if (opening.open) {
            NoteLogOpened(opening);
        }
    }
    return opening;
}

// Notepad and every other Windows viewer reads CR LF.
bool WritePluginLogLine(const char* text, size_t length) {
    if (pluginLog == INVALID_HANDLE_VALUE) {
        return false;
    }
    char line[1024];
    const size_t kept = length < sizeof line - 2 ? length : sizeof line - 2;
    for (size_t index = 0; index < kept; ++index) {
        line[index] = text[index];
    }
    line[kept] = '\r';
    line[kept + 1] = '\n';
    DWORD written = 0;
    if (WriteFile(pluginLog, line, static_cast<DWORD>(kept + 2), &written, nullptr) == FALSE) {
        logWriteError = GetLastError();
        return false;
    }
    if (written != kept + 2) {
        // What the system took in part only, it had no room for.
        logWriteError = ERROR_DISK_FULL;
        return false;
    }
    return true;
}

void ClosePluginLog() {
    if (pluginLog != INVALID_HANDLE_VALUE) {
        CloseHandle(pluginLog);
        pluginLog = INVALID_HANDLE_VALUE;
    }
    logMadeAnew = false;
    logMadeInGameFolder = false;
}

const char* PluginModulePath() {
    return modulePathUtf8;
}

const char* PluginLogFolder() {
    return logFolderUtf8;
}

SettingsFileRead ReadPluginSettingsFile(std::string& text, size_t maxBytes) {
    text.clear();
    wchar_t path[kPathCapacity];
    if (moduleFolder[0] == L'\0' || !PathBesideModule(L"Brimmaloch.ini", path)) {
        return SettingsFileRead::Missing;
    }
    // Shared for writing too, so that a player's open editor does not keep the file from us.
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? SettingsFileRead::Missing
                   : SettingsFileRead::Unreadable;
    }
    SettingsFileRead result = SettingsFileRead::Read;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) == FALSE) {
        result = SettingsFileRead::Unreadable;
    } else if (static_cast<uint64_t>(size.QuadPart) > maxBytes) {
        result = SettingsFileRead::TooLarge;
    } else {
        text.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!text.empty() &&
            (ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr) == FALSE ||
             read != text.size())) {
            text.clear();
            result = SettingsFileRead::Unreadable;
        }
    }
    CloseHandle(file);
    return result;
}

// Windows hides known extensions: a player who saves Brimmaloch.ini from Notepad may get
// Brimmaloch.ini.txt, or Brimmaloch.ini.ini after typing the extension that was shown already.
const char* FindMisnamedSettingsFile() {
    for (const char* name : {"Brimmaloch.ini.txt", "Brimmaloch.ini.ini"}) {
        wchar_t wide[24];
        size_t length = 0;
        for (; name[length] != '\0'; ++length) {
            wide[length] = static_cast<wchar_t>(name[length]);
        }
        wide[length] = L'\0';
        wchar_t path[kPathCapacity];
        if (moduleFolder[0] != L'\0' && PathBesideModule(wide, path)) {
            const DWORD attributes = GetFileAttributesW(path);
            if (attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                return name;
            }
        }
    }
    return nullptr;
}

namespace {

HANDLE recordingFile = INVALID_HANDLE_VALUE;
wchar_t recordingPath[kPathCapacity];
bool recordingWritten = false;  // the file's first write completed

// A path or message in UTF-8 into `into`, cut to fit at a character, with "…".
template <std::size_t Size>
void SetStatusPath(char (&into)[Size], const wchar_t* path) {
    // Every path and message here ends within kPathCapacity characters, of 3 bytes at most each.
    DWORD length = 0;
    while (length + 1 < kPathCapacity && path[length] != L'\0') {
        ++length;
    }
    char utf8[kPathCapacity * 3];
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), utf8,
                                          static_cast<int>(sizeof utf8), nullptr, nullptr);
    CopyFittingUtf8(into, Size, utf8, bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
}

// The system's words for the last error, in UTF-8 on one line, with its number.
void SetStatusReason(RecordingFileStatus& status) {
    const DWORD error = GetLastError();
    wchar_t words[256];
    // The number alone under the loader lock: the system's words may load a resource module.
    DWORD length = loaderLockHeld
                       ? 0
                       : FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, words, 256, nullptr);
    while (length > 0 && (words[length - 1] == L'\r' || words[length - 1] == L'\n' ||
                          words[length - 1] == L' ' || words[length - 1] == L'.')) {
        --length;
    }
    for (DWORD index = 0; index < length; ++index) {
        if (words[index] == L'\r' || words[index] == L'\n') {
            words[index] = L' ';
        }
    }
    words[length] = L'\0';
    // Room is left for the number.
    char text[sizeof status.reason - sizeof " (error 4294967295)"];
    SetStatusPath(text, words);
    char number[16];
    DWORD digits = 0;
    for (DWORD value = error; digits == 0 || value != 0; value /= 10) {
        number[digits++] = static_cast<char>('0' + value % 10);
    }
    // "Access is denied (error 5)"
    std::size_t at = 0;
    auto put = [&](char c) {
        if (at + 1 < sizeof status.reason) {
            status.reason[at++] = c;
        }
    };
    for (const char* c = text; *c != '\0'; ++c) {
        put(*c);
    }
    for (const char* c = length > 0 ? " (error " : "error "; *c != '\0'; ++c) {
        put(*c);
    }
    while (digits > 0) {
        put(number[--digits]);
    }
    if (length > 0) {
        put(')');
    }
    status.reason[at] = '\0';
}

// Appends `text` to the path being built at `length`.
bool Append(wchar_t (&path)[kPathCapacity], DWORD& length, const wchar_t* text) {
    for (; *text != L'\0'; ++text) {
        if (length + 1 >= kPathCapacity) {
            return false;
        }
        path[length++] = *text;
    }
    path[length] = L'\0';
    return true;
}

bool AppendNumber(wchar_t (&path)[kPathCapacity], DWORD& length, unsigned value, int digits) {
    wchar_t text[12] = {};
    for (int index = digits - 1; index >= 0; --index) {
        text[index] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    }
    return Append(path, length, text);
}

}  // namespace

// Brimmaloch-recordings\<date>_<time>.bmrec where the plugin's files go, in local time; a second
// recording in the same second gets _2, _3 and so on. CREATE_NEW never opens a file that exists.
bool CreateRecordingFile(RecordingFileStatus& status) {
    wchar_t(&path)[kPathCapacity] = recordingPath;
    recordingWritten = false;
    wchar_t folder[kPathCapacity];
    bool inLocalAppData = false;
    if (!FindFilesFolder(folder, inLocalAppData) ||
        !JoinPath(folder, L"Brimmaloch-recordings", path)) {
        SetStatusText(status.path, PluginModulePath());
        SetStatusText(status.reason,
                      "neither the game's folder nor %LOCALAPPDATA%\\Brimmaloch can be written");
        return false;
    }
    SetStatusPath(status.path, path);
    if (CreateDirectoryW(path, nullptr) == 0 && GetLastError() != ERROR_ALREADY_EXISTS) {
        SetStatusReason(status);
        return false;
    }
    // A file of that name is no folder to put recordings in.
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        SetStatusReason(status);
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        SetStatusText(status.reason, "a file of that name is in the way; it is no folder");
        return false;
    }
    DWORD length = TextLength(path);
    SYSTEMTIME now;
    GetLocalTime(&now);
    const bool named = Append(path, length, L"\\") && AppendNumber(path, length, now.wYear, 4) &&
                       Append(path, length, L"-") && AppendNumber(path, length, now.wMonth, 2) &&
                       Append(path, length, L"-") && AppendNumber(path, length, now.wDay, 2) &&
                       Append(path, length, L"_") && AppendNumber(path, length, now.wHour, 2) &&
                       Append(path, length, L"-") && AppendNumber(path, length, now.wMinute, 2) &&
                       Append(path, length, L"-") && AppendNumber(path, length, now.wSecond, 2);
    if (!named) {
        SetStatusText(status.reason, "the recordings' folder has too long a path");
        return false;
    }
    const DWORD stem = length;
    for (unsigned attempt = 1; attempt <= 99; ++attempt) {
        length = stem;
        path[length] = L'\0';
        if ((attempt > 1 && (!Append(path, length, L"_") ||
                             !AppendNumber(path, length, attempt, attempt < 10 ? 1 : 2))) ||
            !Append(path, length, L".bmrec")) {
            SetStatusText(status.reason, "the recordings' folder has too long a path");
            return false;
        }
        recordingFile = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (recordingFile != INVALID_HANDLE_VALUE) {
            SetStatusPath(status.path, path);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            SetStatusReason(status);
            return false;
        }
    }
    SetStatusText(status.reason, "99 recordings were started in this second already");
    return false;
}

bool AppendRecordingFile(const uint8_t* bytes, std::size_t size, RecordingFileStatus& status) {
    status.writtenBeforeFailure = 0;
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > 0x40000000U ? 0x40000000U : static_cast<DWORD>(size);
        // A full disk takes what fits, and the failed call says how much that was.
        const BOOL wrote = WriteFile(recordingFile, bytes, chunk, &written, nullptr);
        status.writtenBeforeFailure += written;
        if (wrote == 0 || written == 0) {
            SetStatusReason(status);
            return false;
        }
        bytes += written;
        size -= written;
    }
    recordingWritten = true;
    return true;
}

bool CloseRecordingFile(RecordingFileStatus& status) {
    if (recordingFile == INVALID_HANDLE_VALUE) {
        return true;
    }
    const bool closed = CloseHandle(recordingFile) != 0;
    if (!closed) {
        SetStatusReason(status);
    }
    recordingFile = INVALID_HANDLE_VALUE;
    // Nothing of a recording reached it (a full disk): no empty file is left behind.
    if (!recordingWritten) {
        DeleteFileW(recordingPath);
    }
    return closed;
}
