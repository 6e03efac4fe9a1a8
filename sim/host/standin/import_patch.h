// Redirects a loaded module's calls into system DLLs: the entries of its import address table
// (the slots through which its code calls an imported function) are pointed at replacements.
#pragma once

#include <windows.h>

#include <cstddef>

namespace standin {

struct ImportReplacement {
    const char* dll;       // as the import table names it, any case: "KERNEL32.dll"
    const char* function;  // imported by this name
    void* replacement;
    int patched = 0;  // how many table entries now point at the replacement
};

// Walks `module`'s import descriptors and points every entry that imports one of the named
// functions at its replacement. Returns false if the module is not a 64-bit PE image or an
// entry cannot be written.
bool PatchImports(HMODULE module, ImportReplacement* replacements, size_t count);

}  // namespace standin
