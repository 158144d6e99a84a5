#include "host/regsvr/module_loader.h"

HMODULE LoadModule(const WideText& path, std::string* reason, DWORD* error) {
    HMODULE module = LoadLibraryW(path.c_str());
    if (module) return module;
    *error = GetLastError();
    WCHAR* text = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, *error, 0, reinterpret_cast<WCHAR*>(&text), 0, nullptr);
    while (length > 0 &&
           (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ' || text[length - 1] == '.'))
        --length;
    *reason = length ? Utf8(WideText(text, length)) : "the loader gave no reason";
    if (text) LocalFree(text);
    // Inserts are not filled in (a text may have more than the one it is
    // given); the file, where a text names it as %1, is put in by hand.
    for (std::size_t at = reason->find("%1"); at != std::string::npos; at = reason->find("%1", at + 2))
        reason->replace(at, 2, "the file");
    return NULL;
}

std::string RegistryWritten() { return "the Windows registry (HKEY_CLASSES_ROOT)"; }
