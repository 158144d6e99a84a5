// Cost of the registry calls, on the in-memory store (argument 0) and on a
// file in a temporary directory (argument 1).
#include <ceplatform/registry.h>
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A path below HKEY_CLASSES_ROOT. ServerKey creates it and OpenQueryClose opens it again by the
// same string, so the two must go on sharing this constant.
const char16_t kServerKey[] = u"CLSID\\{6E2B5C3A-1F4D-4C8B-9A7E-2D5F8C1B3E90}\\InprocServer32";
const char16_t kModulePath[] = u"/usr/lib/quillon/QTP_HomePlugin.dll";

// Switches the process's registry to the store the benchmark asks for; the
// file is removed when the benchmark ends.
class Store {
public:
    // The environment variable has to be set before CeRegistryReopen, which is what moves the
    // process to the new store. Construct this before opening any key.
    explicit Store(const benchmark::State& state) {
        if (state.range(0) == 0) {
            setenv("CE_REGISTRY_PATH", ":memory:", 1);
        } else {
            // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
            // string; dir_ then holds the resulting name.
            std::string pattern = (std::filesystem::temp_directory_path() / "ce-registry-bench-XXXXXX").string();
            if (mkdtemp(pattern.data())) dir_ = pattern;
            setenv("CE_REGISTRY_PATH", (dir_ + "/registry.sqlite3").c_str(), 1);
        }
        ok_ = CeRegistryReopen() == ERROR_SUCCESS;
    }
    ~Store() {
        // The registry goes back to memory first, so that it no longer uses the file when the
        // directory is removed. With argument 0 dir_ is empty and nothing is deleted.
        setenv("CE_REGISTRY_PATH", ":memory:", 1);
        CeRegistryReopen();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    bool ok() const { return ok_; }

private:
    std::string dir_;
    bool ok_ = false;
};

HKEY ServerKey() {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, kServerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // The null name selects the key's default value. The size is in bytes and includes the
    // terminator: 35 characters and the zero make 36 units, 72 bytes, which fits the 256-byte
    // buffers of the readers.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kModulePath), sizeof kModulePath);
    return key;
}

void QueryValue(benchmark::State& state) {
    Store store(state);
    if (!store.ok()) return state.SkipWithError("no registry");
    HKEY key = ServerKey();
    BYTE buffer[256];
    for (auto _ : state) {
        // RegQueryValueExW overwrites size with the length of the data, so it is set back to the
        // full buffer before each call.
        DWORD size = sizeof buffer, type = 0;
        if (RegQueryValueExW(key, nullptr, nullptr, &type, buffer, &size) != ERROR_SUCCESS) {
            return state.SkipWithError("query failed");
        }
        benchmark::DoNotOptimize(buffer);
    }
    // Closed here because the destructor of store, which runs on return, reopens the registry.
    RegCloseKey(key);
}

// What the class lookup does: open the server key by its path, read the
// module's path, close.
void OpenQueryClose(benchmark::State& state) {
    Store store(state);
    if (!store.ok()) return state.SkipWithError("no registry");
    // Creates the key and its value before timing starts; the handle is closed at once because the
    // loop opens its own.
    RegCloseKey(ServerKey());
    BYTE buffer[256];
    for (auto _ : state) {
        HKEY key = nullptr;
        DWORD size = sizeof buffer;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kServerKey, 0, KEY_READ, &key) != ERROR_SUCCESS ||
            RegQueryValueExW(key, nullptr, nullptr, nullptr, buffer, &size) != ERROR_SUCCESS) {
            return state.SkipWithError("lookup failed");
        }
        RegCloseKey(key);
    }
}

void SetValue(benchmark::State& state) {
    Store store(state);
    if (!store.ok()) return state.SkipWithError("no registry");
    HKEY key = ServerKey();
    DWORD number = 0;
    for (auto _ : state) {
        // A new number each time, so that no write repeats the value already stored.
        ++number;
        if (RegSetValueExW(key, u"Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4) != ERROR_SUCCESS) {
            return state.SkipWithError("set failed");
        }
    }
    RegCloseKey(key);
}

// Self-registration and its undoing: make a three-level path, then delete it.
void CreateAndDeleteKeys(benchmark::State& state) {
    Store store(state);
    if (!store.ok()) return state.SkipWithError("no registry");
    for (auto _ : state) {
        HKEY key = nullptr;
        // One call creates the missing parents too. RegDeleteKeyW does not delete a key that has
        // subkeys, so the inner key goes before {bench}. CLSID itself stays, and later iterations
        // remake only the two levels below it.
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{bench}\\InprocServer32", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS ||
            RegDeleteKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{bench}\\InprocServer32") != ERROR_SUCCESS ||
            RegDeleteKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{bench}") != ERROR_SUCCESS) {
            return state.SkipWithError("create or delete failed");
        }
        RegCloseKey(key);
    }
}

BENCHMARK(QueryValue)->Arg(0)->Arg(1);
BENCHMARK(OpenQueryClose)->Arg(0)->Arg(1);
BENCHMARK(SetValue)->Arg(0)->Arg(1);
BENCHMARK(CreateAndDeleteKeys)->Arg(0)->Arg(1);

} // namespace
