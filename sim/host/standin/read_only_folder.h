// A game folder that cannot be written, as a read-only mount or a player without the right to
// write there leaves it: the loaded .asi's file and folder creations in it fail with
// ERROR_ACCESS_DENIED, while reads go on. Or one on a full disk: files are made, but no byte
// goes into them. Made through the .asi's own import table, so that it holds whoever runs the
// test (a root user writes into a folder whatever its permissions say).
#pragma once

#include <windows.h>

#include <string>

namespace standin {

// From now on, `module`'s CreateFileW and CreateDirectoryW refuse to make or write anything in
// `folder` (a full path, any case) or below it. False unless both imports were redirected.
bool RefuseWritesInFolder(HMODULE module, const std::wstring& folder);

// From now on, `module`'s writes into files it opens in `folder` (or below) fail with
// ERROR_DISK_FULL, as on a full disk, where making an empty file still succeeds. False unless
// CreateFileW, WriteFile and CloseHandle were all redirected. One folder at a time, for either.
bool FillDiskUnderFolder(HMODULE module, const std::wstring& folder);

}  // namespace standin
