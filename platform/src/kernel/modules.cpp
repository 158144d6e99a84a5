// Modules: shared objects loaded with dlopen, known by 32-bit handles, with
// the device loader's reference counting and entry-point calls.
#include "kernel/modules.h"

#include "kernel/module_names.h"
#include "utf/conversion.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ce::kernel {

namespace {

namespace fs = std::filesystem;

using EntryPoint = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// Handle values look like the device's load addresses: the program at
// 0x00400000, modules 64 KiB apart from 0x10000000 on. A value is not given
// out again until the counter has gone round.
constexpr std::uint32_t kProgramHandle = 0x00400000;
constexpr std::uint32_t kFirstModuleHandle = 0x10000000;
constexpr std::uint32_t kModuleHandleStep = 0x10000;

struct Module {
    std::uint32_t handle = 0;
    void* library = nullptr; // from dlopen
    link_map* object = nullptr;
    std::u16string path;     // full path
    unsigned references = 0; // 0 for the program, which is never unloaded
    EntryPoint entry = nullptr;
    const CeResourceImage* resources = nullptr;
};

// A symbol that the object itself defines. dlsym on a handle also finds the
// symbols of the libraries the object depends on, which the object does not
// export.
void* OwnSymbol(const Module& module, const char* name) {
    void* address = dlsym(module.library, name);
    if (!address) return nullptr;
    Dl_info info;
    link_map* owner = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) || owner != module.object)
        return nullptr;
    return address;
}

std::unique_ptr<Module> Describe(std::uint32_t handle, void* library, std::u16string path, bool isProgram) {
    auto module = std::make_unique<Module>();
    module->handle = handle;
    module->library = library;
    module->path = std::move(path);
    dlinfo(library, RTLD_DI_LINKMAP, &module->object);
    // The program's DllMain, if it links one in (unit tests of the module's
    // own code do), is not an entry point: nothing loads the program.
    if (!isProgram) module->entry = reinterpret_cast<EntryPoint>(OwnSymbol(*module, "DllMain"));
    auto* image = static_cast<const CeResourceImage*>(OwnSymbol(*module, CE_RESOURCE_SYMBOL));
    module->resources = image && image->magic == kCeResourceMagic ? image : nullptr;
    return module;
}

fs::path ProgramPath() {
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : path;
}

// The full path, without "." and ".." steps, of a path relative to the
// current directory.
std::optional<fs::path> FullPath(const fs::path& path) {
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    if (ec) return std::nullopt;
    return full.lexically_normal();
}

class ModuleTable {
public:
    // Held across entry-point calls, which may load or look up modules.
    std::recursive_mutex lock;

    ModuleTable() {
        modules_.push_back(
            Describe(kProgramHandle, dlopen(nullptr, RTLD_LAZY), FromUtf8(ProgramPath().string()), true));
    }

    Module& Program() { return *modules_.front(); }

    // A null handle names no module here; callers that read it as the
    // program say so.
    Module* Find(HMODULE handle) {
        if (!handle) return nullptr;
        for (auto& m : modules_)
            if (m->handle == handle.value) return m.get();
        return nullptr;
    }

    // By file name, or by full path when the name has a directory; `name`
    // is canonical.
    Module* FindByName(const std::u16string& name) {
        if (HasDirectory(name)) {
            std::optional<fs::path> full = FullPath(ToUtf8(name));
            if (!full) return nullptr;
            std::u16string wanted = FromUtf8(full->string());
            for (auto& m : modules_)
                if (EqualIgnoringCase(m->path, wanted)) return m.get();
            return nullptr;
        }
        for (auto& m : modules_)
            if (EqualIgnoringCase(FileNameOf(m->path), name)) return m.get();
        return nullptr;
    }

    Module* FindByObject(const link_map* object) {
        for (auto& m : modules_)
            if (m->object == object) return m.get();
        return nullptr;
    }

    Module* FindByLibrary(void* library) {
        for (auto& m : modules_)
            if (m->library == library) return m.get();
        return nullptr;
    }

    // The modules with an entry point, by handle.
    std::vector<std::uint32_t> EntryHandles() const {
        std::vector<std::uint32_t> handles;
        for (const auto& m : modules_)
            if (m->entry) handles.push_back(m->handle);
        return handles;
    }

    Module& Add(void* library, std::u16string path) {
        modules_.push_back(Describe(NewHandle(), library, std::move(path), false));
        return *modules_.back();
    }

    void Unload(std::uint32_t handle) {
        for (auto it = modules_.begin(); it != modules_.end(); ++it) {
            if ((*it)->handle != handle) continue;
            dlclose((*it)->library);
            modules_.erase(it);
            return;
        }
    }

private:
    std::uint32_t NewHandle() {
        do {
            next_ += kModuleHandleStep;
        } while (next_ == 0 || next_ == kProgramHandle || Find(HMODULE(next_)));
        return next_;
    }

    std::vector<std::unique_ptr<Module>> modules_; // the program first
    std::uint32_t next_ = kFirstModuleHandle - kModuleHandleStep;
};

// Never destroyed: modules stay loaded until the process ends.
ModuleTable& Modules() {
    static ModuleTable* table = new ModuleTable;
    return *table;
}

// The file that a canonical name names: a name with a directory as it
// stands, a bare name in the program's directory or else in the current one.
std::optional<fs::path> FindModuleFile(const std::u16string& name) {
    fs::path file = ToUtf8(name);
    std::vector<fs::path> candidates;
    if (HasDirectory(name)) {
        candidates.push_back(file);
    } else {
        candidates.push_back(ProgramPath().parent_path() / file);
        candidates.push_back(file);
    }
    // A directory is no module file (as Wine answers: not found).
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        if (!fs::exists(candidate, ec) || fs::is_directory(candidate, ec)) continue;
        return FullPath(candidate);
    }
    return std::nullopt;
}

HMODULE AddReference(Module& module) {
    if (module.references > 0) ++module.references;
    return HMODULE(module.handle);
}

bool IsProgramFile(const fs::path& file) {
    std::error_code ec;
    return fs::equivalent(file, "/proc/self/exe", ec);
}

} // namespace

HMODULE ModuleOfAddress(const void* address) {
    Dl_info info;
    link_map* owner = nullptr;
    if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) || !owner) return NULL;
    ModuleTable& table = Modules();
    std::lock_guard<std::recursive_mutex> hold(table.lock);
    Module* module = table.FindByObject(owner);
    return module ? HMODULE(module->handle) : HMODULE(nullptr);
}

void TellModulesOfThread(DWORD reason) {
    ModuleTable& table = Modules();
    std::lock_guard<std::recursive_mutex> hold(table.lock);
    // An entry point may load or free modules: each is looked up again.
    for (std::uint32_t handle : table.EntryHandles())
        if (Module* module = table.Find(HMODULE(handle))) module->entry(HINSTANCE(handle), reason, nullptr);
}

const CeResourceImage* ModuleResources(HMODULE handle, DWORD& error) {
    ModuleTable& table = Modules();
    std::lock_guard<std::recursive_mutex> hold(table.lock);
    Module* module = handle ? table.Find(handle) : &table.Program();
    if (!module) {
        error = ERROR_MOD_NOT_FOUND;
        return nullptr;
    }
    if (!module->resources) error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return module->resources;
}

} // namespace ce::kernel

using namespace ce::kernel;

// A name is at most MAX_PATH units with its terminator, as the platform's
// paths are (the device knows no longer form).
EXTERN_C HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
    if (!lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    if (std::char_traits<WCHAR>::length(lpLibFileName) >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return NULL;
    }
    std::u16string name = CanonicalModuleName(lpLibFileName);
    ModuleTable& table = Modules();
    std::lock_guard<std::recursive_mutex> hold(table.lock);

    // A bare name that a loaded module has is that module, wherever it came from.
    if (!HasDirectory(name))
        if (Module* loaded = table.FindByName(name)) return AddReference(*loaded);

    std::optional<fs::path> file = name.empty() ? std::nullopt : FindModuleFile(name);
    if (!file) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return NULL;
    }
    if (IsProgramFile(*file)) return HMODULE(table.Program().handle);
    void* library = dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return NULL;
    }
    // The same object under another path.
    if (Module* loaded = table.FindByLibrary(library)) {
        dlclose(library);
        return AddReference(*loaded);
    }

    Module& module = table.Add(library, ce::FromUtf8(file->string()));
    module.references = 1;
    HINSTANCE instance(module.handle);
    // An entry point that refuses the attach is told to detach and the
    // module goes again.
    if (module.entry && !module.entry(instance, DLL_PROCESS_ATTACH, nullptr)) {
        module.entry(instance, DLL_PROCESS_DETACH, nullptr);
        table.Unload(instance.value);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return NULL;
    }
    return instance;
}

EXTERN_C BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    ModuleTable& table = Modules();
    std::lock_guard<std::recursive_mutex> hold(table.lock);
    Module* module = table.Find(hLibModule);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (module->references == 0 || --module->references > 0) return TRUE;
    if (module->entry) module->entry(hLibModule, DLL_PROCESS_DETACH, nullptr);
    table.Unload(hLibModule.value);
    return TRUE;
}

EXTERN_C HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
    ModuleTable& table = Modules();
    std::lock_guard<std::recursive_mutex> hold(table.lock);
    if (!lpModuleName) return HMODULE(table.Program().handle);
    Module* module = table.FindByName(CanonicalModuleName(lpModuleName));
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return NULL;
    }
    return HMODULE(module->handle);
}

// A buffer too small for the path receives as much of it as fits with a
// terminator; the answer is then nSize, with ERROR_INSUFFICIENT_BUFFER.
EXTERN_C DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    ModuleTable& table = Modules();
    std::lock_guard<std::recursive_mutex> hold(table.lock);
    Module* module = hModule ? table.Find(hModule) : &table.Program();
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!lpFilename && nSize > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string& path = module->path;
    if (path.size() < nSize) {
        path.copy(lpFilename, path.size());
        lpFilename[path.size()] = 0;
        return static_cast<DWORD>(path.size());
    }
    if (nSize > 0) {
        path.copy(lpFilename, nSize - 1);
        lpFilename[nSize - 1] = 0;
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

// Exports are found by name only: shared objects have no ordinals.
EXTERN_C FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    ModuleTable& table = Modules();
    std::lock_guard<std::recursive_mutex> hold(table.lock);
    Module* module = hModule ? table.Find(hModule) : &table.Program();
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    bool isOrdinal = (reinterpret_cast<std::uintptr_t>(lpProcName) >> 16) == 0;
    void* address = isOrdinal ? nullptr : OwnSymbol(*module, lpProcName);
    if (!address) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}
