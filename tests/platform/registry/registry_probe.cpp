// A process that reads one value of the registry that CE_REGISTRY_PATH
// names, then tries to change it. It prints "read STATUS VALUE" and
// "write STATUS", with what the platform printed on stderr among them.
#include <windows.h>

#include <unistd.h>

#include <cstdio>

namespace {

LONG Read(DWORD& value) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Probe", 0, KEY_READ, &key);
    if (status) return status;
    DWORD size = sizeof(value);
    status = RegQueryValueExW(key, u"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return status;
}

LONG Write(DWORD value) {
    HKEY key = nullptr;
    LONG status =
        RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Probe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status) return status;
    status = RegSetValueExW(key, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
    return status;
}

} // namespace

int main() {
    dup2(STDOUT_FILENO, STDERR_FILENO); // the test reads both as one
    setvbuf(stdout, nullptr, _IONBF, 0);
    DWORD value = 0;
    LONG read = Read(value);
    std::printf("read %d %u\n", static_cast<int>(read), static_cast<unsigned>(value));
    std::printf("write %d\n", static_cast<int>(Write(value + 1)));
    return 0;
}
