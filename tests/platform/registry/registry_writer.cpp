// The second process of the two-process registry test. It writes its own
// values and keys into the registry that CE_REGISTRY_PATH names while the
// test writes its own, then checks that it sees everything the test wrote.
// Usage: registry_writer COUNT. Exit status 0 when every check held.
#include <windows.h>

#include "platform/registry/two_process_signals.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using registry_test::Numbered;
using registry_test::WaitFor;

namespace {

int Fail(const char* what, LONG status) {
    std::fprintf(stderr, "registry_writer: %s (status %d)\n", what, static_cast<int>(status));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 0;
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\TwoProcesses", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr);
    if (status) return Fail("creating the key", status);
    DWORD one = 1;
    status = RegSetValueExW(key, u"child-ready", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    if (status) return Fail("saying ready", status);
    if (!WaitFor(key, u"parent-started")) return Fail("the test did not start", 0);

    for (int i = 0; i < count; ++i) {
        DWORD number = static_cast<DWORD>(i);
        std::u16string name = Numbered(u"child-", i);
        status = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
        if (status) return Fail("setting a value", status);
        HKEY shared = nullptr;
        std::u16string path = Numbered(u"Shared\\k", i);
        status = RegCreateKeyExW(key, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &shared, nullptr);
        if (status) return Fail("creating a shared key", status);
        RegCloseKey(shared);
    }

    if (!WaitFor(key, u"parent-done")) return Fail("the test did not finish", 0);
    for (int i = 0; i < count; ++i) {
        DWORD number = 0xFFFFFFFF, size = 4;
        std::u16string name = Numbered(u"parent-", i);
        status = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size);
        if (status || number != static_cast<DWORD>(i)) return Fail("reading a value of the test", status);
    }
    RegCloseKey(key);
    return 0;
}
