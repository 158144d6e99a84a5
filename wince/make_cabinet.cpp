// qtp-make-cabinet MODULE LAYOUT OUT: the CE installation cabinet of the
// module. Run at build time (under Wine) on the CE DLL itself: its own
// DllRegisterServer writes into a scratch key that stands in for
// HKEY_CLASSES_ROOT, and what it wrote becomes the cabinet's registry
// section, with the module's path as the phone has it, so the cabinet and
// the module cannot disagree. The cabinet installs the module into
// \Windows and the layout into the phone's home layouts.
#include "host/cabinet/package.h"
#include "host/common/guarded_file.h"
#include "host/common/hresult_text.h"
#include "host/common/text.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char kModuleName[] = "QTP_HomePlugin.dll";
const char kLayoutName[] = "QuillonTunes.home.xml";
const char kPhoneFolder[] = "\\Windows";
const char kPhoneModulePath[] = "\\Windows\\QTP_HomePlugin.dll";
const char kHomeLayouts[] = "\\Application Data\\Home";
// Always written over an older copy, never skipped.
const uint32_t kFileFlags = 0x40000000 | 0x00000002;

int Fail(const std::string& message) {
    std::fprintf(stderr, "qtp-make-cabinet: %s\n", message.c_str());
    return 1;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Every value under `key` (and its subkeys), as the package's values under
// `path`. A text equal to the module's own path becomes the phone's path.
bool Collect(HKEY key, const std::string& path, const std::wstring& modulePath,
             std::vector<cabinet::SetupRegistryValue>& values, std::string& error) {
    for (DWORD index = 0;; ++index) {
        WCHAR name[256];
        DWORD nameLength = 256, type = 0, size = 0;
        LONG status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) return error = "cannot read the registration of " + path, false;
        std::vector<BYTE> data(size + 2, 0);
        nameLength = 256;
        RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data.data(), &size);
        cabinet::SetupRegistryValue value;
        value.root = cabinet::kRootClassesRoot;
        value.key = path;
        value.name = Utf8(name);
        if (type == REG_SZ) {
            std::wstring text(reinterpret_cast<const WCHAR*>(data.data()));
            std::string stored =
                lstrcmpiW(text.c_str(), modulePath.c_str()) == 0 ? kPhoneModulePath : Utf8(text.c_str());
            value.type = cabinet::kValueString;
            value.data = Bytes(stored);
            value.data.push_back(0);
        } else if (type == REG_DWORD && size == 4) {
            value.type = cabinet::kValueDword;
            value.data.assign(data.begin(), data.begin() + 4);
        } else {
            return error = "the registration writes a value of type " + std::to_string(type) + " under " + path, false;
        }
        values.push_back(value);
    }
    for (DWORD index = 0;; ++index) {
        WCHAR name[256];
        DWORD nameLength = 256;
        LONG status = RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        HKEY child = nullptr;
        if (status != ERROR_SUCCESS || RegOpenKeyExW(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS)
            return error = "cannot read the registration below " + path, false;
        bool read = Collect(child, path.empty() ? Utf8(name) : path + "\\" + Utf8(name), modulePath, values, error);
        RegCloseKey(child);
        if (!read) return false;
    }
    return true;
}

// The module's registration, recorded: DllRegisterServer with
// HKEY_CLASSES_ROOT standing for a scratch key of this process (not a
// volatile one: the keys under it are the module's own, not volatile).
bool RecordRegistration(const std::string& module, std::vector<cabinet::SetupRegistryValue>& values,
                        std::string& error) {
    // By its full path, so that its own folder is searched for coredll.dll.
    WCHAR fullPath[MAX_PATH + 1] = {};
    if (!GetFullPathNameW(Wide(module).c_str(), MAX_PATH + 1, fullPath, nullptr))
        return error = module + ": not a path", false;
    HMODULE loaded = LoadLibraryExW(fullPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!loaded) return error = module + ": cannot be loaded (error " + std::to_string(GetLastError()) + ")", false;
    WCHAR modulePath[MAX_PATH + 1] = {};
    GetModuleFileNameW(loaded, modulePath, MAX_PATH + 1);
    auto registerServer = reinterpret_cast<HRESULT(WINAPI*)()>(GetProcAddress(loaded, "DllRegisterServer"));
    std::wstring scratchName = L"Software\\QTP cabinet registration " + std::to_wstring(GetCurrentProcessId());
    HKEY scratch = nullptr;
    bool recorded = false;
    if (!registerServer) {
        error = module + ": no DllRegisterServer";
    } else if (RegCreateKeyExW(HKEY_CURRENT_USER, scratchName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_ALL_ACCESS, nullptr, &scratch, nullptr) != ERROR_SUCCESS) {
        error = "cannot make a scratch registry key";
    } else {
        RegOverridePredefKey(HKEY_CLASSES_ROOT, scratch);
        HRESULT result = registerServer();
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        if (FAILED(result))
            error = module + ": DllRegisterServer failed with " + HResultNameAndValue(result);
        else
            recorded = Collect(scratch, "", modulePath, values, error);
        RegCloseKey(scratch);
        RegDeleteTreeW(HKEY_CURRENT_USER, scratchName.c_str());
    }
    FreeLibrary(loaded);
    if (recorded && values.empty()) return error = module + ": its registration wrote nothing", false;
    return recorded;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: qtp-make-cabinet MODULE LAYOUT OUT.cab");
    cabinet::Package package;
    package.appName = "Quillon Tunes row";
    package.provider = "Quillon Tunes";
    package.architecture = cabinet::kArchitectureI386;
    package.minMajor = 4;
    package.minMinor = 20;
    std::string error;
    if (!RecordRegistration(argv[1], package.registry, error)) return Fail(error);
    guarded::ReadResult module = guarded::ReadWhole(argv[1], guarded::kLargestGuardedFile, guarded::Links::Follow);
    guarded::ReadResult layout = guarded::ReadWhole(argv[2], guarded::kLargestGuardedFile, guarded::Links::Follow);
    if (module.found != guarded::Found::File)
        return Fail(module.why.empty() ? std::string(argv[1]) + ": not found" : module.why);
    if (layout.found != guarded::Found::File)
        return Fail(layout.why.empty() ? std::string(argv[2]) + ": not found" : layout.why);
    package.files.push_back({kPhoneFolder, kModuleName, Bytes(module.bytes), kFileFlags});
    package.files.push_back({kHomeLayouts, kLayoutName, Bytes(layout.bytes), kFileFlags});
    std::vector<uint8_t> cabinetBytes;
    if (!cabinet::WritePackage(package, cabinetBytes, error)) return Fail(error);
    std::string why;
    if (!guarded::WriteBeside(argv[3], std::string(cabinetBytes.begin(), cabinetBytes.end()), &why, 0644))
        return Fail(why);
    std::printf("%s: %zu bytes, %zu registry values\n", argv[3], cabinetBytes.size(), package.registry.size());
    return 0;
}
