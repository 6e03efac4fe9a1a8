// The Windows DLL entry point. It runs under the loader lock, with the script host already loaded
// as the .asi's import, so it only registers; everything else happens later on the host's script
// fibre.
#include <windows.h>

#include "plugin/entry.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
    return HandleLoaderCall(module, reason) != 0 ? TRUE : FALSE;
}
