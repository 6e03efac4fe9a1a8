// A game folder that cannot be written, as a read-only mount or a player without the right to
// write there leaves it: the loaded .asi's file and folder creations in it fail with
// ERROR_ACCESS_DENIED, while reads go on. Made through the .asi's own import table, so that it
// holds whoever runs the test (a root user writes into a folder whatever its permissions say).
#pragma once

#include <windows.h>

#include <string>

namespace standin {

// From now on, `module`'s CreateFileW and CreateDirectoryW refuse to make or write anything in
// `folder` (a full path, any case) or below it. False unless both imports were redirected.
bool RefuseWritesInFolder(HMODULE module, const std::wstring& folder);

}  // namespace standin
