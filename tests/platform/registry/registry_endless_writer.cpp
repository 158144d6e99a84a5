// The writer of the durability test: it writes until it is killed, and
// after each write that the registry acknowledged prints the value's number
// on a line of its own. Each number i is a value "ROUND-i" under
// HKCU\Software\Durability, whose data is i repeated over a length that
// changes with i (so that writes span one page or several), and a subkey of
// the same name.
// Usage: registry_endless_writer ROUND
#include <windows.h>

#include "platform/registry/two_process_signals.h"

#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::u16string round(argv[1], argv[1] + std::char_traits<char>::length(argv[1]));
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Durability", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr);
    if (status) {
        std::fprintf(stderr, "registry_endless_writer: creating the key (status %d)\n", static_cast<int>(status));
        return 1;
    }
    for (DWORD i = 0;; ++i) {
        std::u16string name = registry_test::Numbered((round + u"-").c_str(), static_cast<int>(i));
        std::vector<BYTE> data = registry_test::DurableData(i);
        status = RegSetValueExW(key, name.c_str(), 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
        HKEY sub = nullptr;
        if (!status) status = RegCreateKeyExW(key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
        if (status) {
            std::fprintf(stderr, "registry_endless_writer: writing %u (status %d)\n", static_cast<unsigned>(i),
                         static_cast<int>(status));
            return 1;
        }
        RegCloseKey(sub);
        std::string line = std::to_string(i) + "\n";
        if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
    }
}
