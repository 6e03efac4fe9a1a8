// The game's side of loading a plugin, for the loader and the Wine tests: the .asi loaded from its
// folder as the game's ASI loader loads it, and the stand-in script host that came in with it.
#pragma once

#include <windows.h>

#include <string>

#include "sim/host/standin/standin_driver.h"

namespace standin {

// LoadLibrary of the .asi at `path`, whose imports Windows looks for in the .asi's own folder
// first: the game's folder, which in the game is also the folder of RDR2.exe. Nothing else is
// loaded beforehand; the script host comes in as the .asi's import or not at all. Returns
// nullptr when Windows refuses the .asi (GetLastError says why).
HMODULE LoadAsi(const std::string& path);

// The stand-in host in the process (loaded as an import of the .asi), or nullptr.
HMODULE LoadedHost();
// Its driver table, or nullptr without a stand-in host.
const StandinDriver* LoadedStandin();

// Wine maps the Unix root to drive Z:, so a Unix path given on the command line is usable there.
std::string WindowsPath(std::string path);

}  // namespace standin
