/*
 * Repoints import table slots of a loaded 64-bit module in place, so that calls the module makes
 * through them reach the replacement. PatchImports checks the image headers, then walks each
 * imported DLL's slots and tests them against the wanted list; a match is written with its memory
 * made writable for the moment and counted in the caller's record. Calls by other routes, such as
 * an address from GetProcAddress, are unaffected.
 */
#include "sim/host/standin/import_patch.h"

#include <cstdint>
#include <cstring>

namespace standin {
namespace {

// A module handle is the image's base address: base 0x180000000 and RVA 0x2000 give 0x180002000.
const BYTE* AtRva(HMODULE module, DWORD rva) {
    return reinterpret_cast<const BYTE*>(module) + rva;
}

// DLL names ignore case; imported function names are compared exactly, with strcmp.
bool SameName(const char* a, const char* b) {
    return _stricmp(a, b) == 0;
}

bool WriteEntry(ULONGLONG* entry, void* replacement) {
    DWORD oldProtection = 0;
    if (VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &oldProtection) == 0) {
        return false;
    }
    *entry = reinterpret_cast<ULONGLONG>(replacement);
    // VirtualProtect fails without a place for the old protection, even when nobody reads it.
    DWORD ignored = 0;
    VirtualProtect(entry, sizeof *entry, oldProtection, &ignored);
    return true;
}

// The function an import entry names. A table without import names (bound by the linker) is
// matched by the address the entry holds now.
bool Imports(HMODULE module, const IMAGE_THUNK_DATA64* name, ULONGLONG bound, const char* dll,
             const char* function) {
    if (name != nullptr) {
        // An import by ordinal carries no name to compare, so it does not match.
        if (IMAGE_SNAP_BY_ORDINAL64(name->u1.Ordinal)) {
            return false;
        }
        const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
            AtRva(module, static_cast<DWORD>(name->u1.AddressOfData)));
        return std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0;
    }
    const HMODULE exporter = GetModuleHandleA(dll);
    return exporter != nullptr && bound == reinterpret_cast<ULONGLONG>(reinterpret_cast<void*>(
                                               GetProcAddress(exporter, function)));
}

}  // namespace

bool PatchImports(HMODULE module, ImportReplacement* replacements, size_t count) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    if (module == nullptr || dos->e_magic != IMAGE_DOS_SIGNATURE) {
        return false;
    }
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(
        AtRva(module, static_cast<DWORD>(dos->e_lfanew)));
    if (nt->Signature != IMAGE_NT_SIGNATURE ||
        nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        return false;
    }
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // No import table means nothing to patch, which counts as success with the counters unchanged.
    if (directory.VirtualAddress == 0) {
        return true;
    }
    for (const auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
             AtRva(module, directory.VirtualAddress));
         descriptor->Name != 0; ++descriptor) {
        const char* dll = reinterpret_cast<const char*>(AtRva(module, descriptor->Name));
        const auto* names = descriptor->OriginalFirstThunk != 0
                                ? reinterpret_cast<const IMAGE_THUNK_DATA64*>(
                                      AtRva(module, descriptor->OriginalFirstThunk))
                                : nullptr;
        auto* entries = reinterpret_cast<IMAGE_THUNK_DATA64*>(
            const_cast<BYTE*>(AtRva(module, descriptor->FirstThunk)));
        // Names and slots run in parallel, and a zero slot ends the walk. Loading has overwritten
        // the slots with addresses, so names can only be read from the other table.
        for (size_t index = 0; entries[index].u1.Function != 0; ++index) {
            const IMAGE_THUNK_DATA64* name = names != nullptr ? &names[index] : nullptr;
            for (size_t r = 0; r < count; ++r) {
                ImportReplacement& wanted = replacements[r];
                if (!SameName(dll, wanted.dll) || !Imports(module, name, entries[index].u1.Function,
                                                           wanted.dll, wanted.function)) {
                    continue;
                }
                // Failing here leaves the slots already written pointing at their replacements.
                if (!WriteEntry(&entries[index].u1.Function, wanted.replacement)) {
                    return false;
                }
                ++wanted.patched;
            }
        }
    }
    return true;
}

}  // namespace standin
