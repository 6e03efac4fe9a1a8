/*
 * Gives one loaded module a view of the file system in which a folder refuses writes or has no
 * room left. Two entry functions store the folder in a shared variable and have PatchImports point
 * the module's KERNEL32 imports at the replacements here, which test each path against that folder
 * and pass whatever they do not refuse to the real Windows functions. Both modes share the one
 * folder, so a later call replaces the folder of an earlier one. In the full-disk mode, creation,
 * writing and closing work together through a set of open handles.
 */
#include "sim/host/standin/read_only_folder.h"

#include <cwchar>
#include <set>

#include "sim/host/standin/import_patch.h"

namespace standin {
namespace {

std::wstring refusedFolder;

// Compares without regard to case, then looks at the character after the prefix so that a sibling
// is not taken for the folder: with `C:\game`, `C:\game\a.ini` matches, but `C:\gamedata` has `d`
// there and does not. A folder stored with its trailing backslash has already ended on a
// separator, so whatever follows is inside it.
bool InRefusedFolder(const wchar_t* path) {
    if (path == nullptr || refusedFolder.empty() ||
        _wcsnicmp(path, refusedFolder.c_str(), refusedFolder.size()) != 0) {
        return false;
    }
    const wchar_t next = path[refusedFolder.size()];
    return next == L'\0' || next == L'\\' || next == L'/' || refusedFolder.back() == L'\\';
}

HANDLE WINAPI RefusingCreateFileW(LPCWSTR path, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                  HANDLE templateFile) {
    constexpr DWORD kWriting = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA |
                               FILE_WRITE_ATTRIBUTES | DELETE;
    // A disposition other than OPEN_EXISTING is refused even with read access alone, because it
    // could create or truncate a file.
    if (InRefusedFolder(path) && ((access & kWriting) != 0 || disposition != OPEN_EXISTING)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path, access, share, security, disposition, flags, templateFile);
}

// A folder that exists already is reported so, as Windows does, before the missing right.
BOOL WINAPI RefusingCreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
    if (InRefusedFolder(path)) {
        SetLastError(GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? ERROR_ALREADY_EXISTS
                                                                         : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return CreateDirectoryW(path, security);
}

// The handles of files opened in the full disk's folder.
std::set<HANDLE> handlesOnFullDisk;

HANDLE WINAPI TrackingCreateFileW(LPCWSTR path, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                  HANDLE templateFile) {
    const HANDLE file =
        CreateFileW(path, access, share, security, disposition, flags, templateFile);
    if (file != INVALID_HANDLE_VALUE && InRefusedFolder(path)) {
        handlesOnFullDisk.insert(file);
    }
    return file;
}

BOOL WINAPI FullDiskWriteFile(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written,
                              LPOVERLAPPED overlapped) {
    // WriteFile gets no path, so the handle remembered at opening is what tells a file of the full
    // disk from the others.
    if (handlesOnFullDisk.count(file) != 0) {
        if (written != nullptr) {
            *written = 0;
        }
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return WriteFile(file, bytes, size, written, overlapped);
}

BOOL WINAPI TrackingCloseHandle(HANDLE handle) {
    // Forgotten before the real close: Windows may give the same handle value to the next file
    // opened, whose writes would then fail wherever it lies.
    handlesOnFullDisk.erase(handle);
    return CloseHandle(handle);
}

}  // namespace

bool FillDiskUnderFolder(HMODULE module, const std::wstring& folder) {
    refusedFolder = folder;
    ImportReplacement replacements[] = {
        {"KERNEL32.dll", "CreateFileW", reinterpret_cast<void*>(TrackingCreateFileW)},
        {"KERNEL32.dll", "WriteFile", reinterpret_cast<void*>(FullDiskWriteFile)},
        {"KERNEL32.dll", "CloseHandle", reinterpret_cast<void*>(TrackingCloseHandle)},
    };
    if (!PatchImports(module, replacements, 3)) {
        return false;
    }
    // PatchImports also succeeds when the module does not import a function by name, so each count
    // is checked as well.
    return replacements[0].patched > 0 && replacements[1].patched > 0 &&
           replacements[2].patched > 0;
}

bool RefuseWritesInFolder(HMODULE module, const std::wstring& folder) {
    refusedFolder = folder;
    ImportReplacement replacements[] = {
        {"KERNEL32.dll", "CreateFileW", reinterpret_cast<void*>(RefusingCreateFileW)},
        {"KERNEL32.dll", "CreateDirectoryW", reinterpret_cast<void*>(RefusingCreateDirectoryW)},
    };
    if (!PatchImports(module, replacements, 2)) {
        return false;
    }
    return replacements[0].patched > 0 && replacements[1].patched > 0;
}

}  // namespace standin
