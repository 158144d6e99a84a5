// The registry, one sequence of calls a line, under a key of its own
// (HKEY_CURRENT_USER\Software\QtpDifferential\P<process>\L<line>), removed
// again after the line. Calls are separated by ';', their fields by ',':
//   c,KEY           RegCreateKeyExW                  -> c:STATUS:DISPOSITION
//   o,KEY           RegOpenKeyExW                    -> o:STATUS
//   s,KEY,NAME,TYPE,DATA    RegSetValueExW on KEY    -> s:OPEN:STATUS
//   q,KEY,NAME,COUNT,BUFFER RegQueryValueExW with COUNT bytes, a buffer
//                   of 0xAA when BUFFER is 1, null when 0
//                                                    -> q:OPEN:STATUS:TYPE:COUNT:BYTES
//   d,KEY           RegDeleteKeyW                    -> d:STATUS
//   v,KEY,NAME      RegDeleteValueW                  -> v:OPEN:STATUS
//   e,KEY,INDEX     RegEnumValueW (64-unit name, 64-byte data)
//                                                    -> e:OPEN:STATUS:NAME:TYPE:COUNT
//   k,KEY,INDEX     RegEnumKeyExW (64-unit name)     -> k:OPEN:STATUS:NAME
// KEY and NAME are hex units ("-" empty), DATA hex bytes, the rest decimal.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "differential/probe_io.h"

namespace {

using namespace qtp::differential;

// The added zero ends the string for the registry calls, so "-" becomes an empty string and not a
// null pointer; "0041" gives the units 0x41, 0.
std::vector<WCHAR> Text(const std::string& hex) {
    std::vector<WCHAR> units = UnitsFromHex(hex);
    units.push_back(0);
    return units;
}

// Two digits make a byte, and a last odd digit is dropped: "0a0b0" gives 0a, 0b. The test for "-"
// sits in the loop condition, so that text yields no bytes.
std::vector<BYTE> Bytes(const std::string& hex) {
    std::vector<BYTE> bytes;
    for (std::size_t i = 0; hex != "-" && i + 2 <= hex.size(); i += 2)
        bytes.push_back(static_cast<BYTE>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

std::string HexBytes(const BYTE* bytes, DWORD count) {
    std::string hex;
    for (DWORD i = 0; i < count; ++i) hex += Hex(bytes[i], 2);
    // "-" keeps the field from being blank when there are no bytes.
    return hex.empty() ? "-" : hex;
}

// Every subkey first, then the key: a key with subkeys may not be deleted.
void DeleteTree(HKEY parent, const WCHAR* name) {
    HKEY key = nullptr;
    // A key that can't be opened ends the call at once, which is the usual case when Answer clears
    // a name before first using it.
    if (RegOpenKeyExW(parent, name, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    for (;;) {
        WCHAR child[300];
        // Set again on each round, because the call replaces the capacity with the length of the
        // name it found.
        DWORD length = 300;
        // The index stays 0: deleting a subkey moves the following ones down, so a rising index
        // would skip some.
        if (RegEnumKeyExW(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        const LONG before = RegDeleteKeyW(key, child);
        if (before != ERROR_SUCCESS) DeleteTree(key, child);
        if (RegDeleteKeyW(key, child) != ERROR_SUCCESS && before != ERROR_SUCCESS) break;
    }
    // Closed before the delete, since a deleted key lingers until its last handle is closed.
    RegCloseKey(key);
    RegDeleteKeyW(parent, name);
}

// Runs one call against the line's root key and gives its answer. Create and delete work on the
// path directly; the other operations first open KEY and share that handle down to the close at
// the end.
std::string Call(HKEY root, const std::vector<std::string>& f) {
    const std::string& op = f[0];
    // Split returns at least one part, so f[0] exists even for an empty line, which is answered
    // "bad" here.
    if (f.size() < 2) return "bad";
    const std::vector<WCHAR> path = Text(f[1]);
    if (op == "c") {
        HKEY key = nullptr;
        DWORD disposition = 0;
        const LONG status =
            RegCreateKeyExW(root, path.data(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition);
        if (key) RegCloseKey(key);
        // The disposition counts only on success, so a failure reads 0. Creating the same key
        // twice gives "c:0:1", then "c:0:2".
        return "c:" + Decimal(status) + ":" + Decimal(status == ERROR_SUCCESS ? disposition : 0);
    }
    if (op == "d") return "d:" + Decimal(RegDeleteKeyW(root, path.data()));
    HKEY key = nullptr;
    const LONG open = RegOpenKeyExW(root, path.data(), 0, KEY_ALL_ACCESS, &key);
    if (op == "o") {
        if (key) RegCloseKey(key);
        return "o:" + Decimal(open);
    }
    std::string out = op + ":" + Decimal(open);
    // A key that didn't open ends the answer after the open status, before the field count is
    // looked at: a missing key gives "s:2".
    if (open != ERROR_SUCCESS) return out;
    if (op == "s" && f.size() == 5) {
        const std::vector<WCHAR> name = Text(f[2]);
        const std::vector<BYTE> data = Bytes(f[4]);
        // Empty data goes in as a null pointer with size 0. Otherwise the size is exactly the
        // bytes given, with no terminator added for string types.
        out += ":" + Decimal(RegSetValueExW(key, name.data(), 0, std::strtoul(f[3].c_str(), nullptr, 10),
                                            data.empty() ? nullptr : data.data(), static_cast<DWORD>(data.size())));
    } else if (op == "q" && f.size() == 5) {
        const std::vector<WCHAR> name = Text(f[2]);
        DWORD count = std::strtoul(f[3].c_str(), nullptr, 10);
        // The call overwrites count with the value's size, so the requested size is kept for
        // choosing how many bytes to print.
        const DWORD asked = count;
        // The 8 extra bytes also keep the vector from being empty, so BUFFER 1 with COUNT 0 still
        // passes a real pointer.
        std::vector<BYTE> buffer(asked + 8, 0xAA);
        // A preset that shows in the answer as 61166 if the call leaves the type alone.
        DWORD type = 0xEEEE;
        const LONG status =
            RegQueryValueExW(key, name.data(), nullptr, &type, f[4] == "1" ? buffer.data() : nullptr, &count);
        // Prints the bytes asked for, at most 64, not the bytes returned, so untouched filler
        // shows: the value 0102 read with COUNT 4 gives "0102aaaa" if the rest is left alone.
        out += ":" + Decimal(status) + ":" + Decimal(type) + ":" + Decimal(count) + ":" +
               (f[4] == "1" ? HexBytes(buffer.data(), asked < 64 ? asked : 64) : "-");
    } else if (op == "v" && f.size() == 3) {
        out += ":" + Decimal(RegDeleteValueW(key, Text(f[2]).data()));
    } else if (op == "e" && f.size() == 3) {
        WCHAR name[64];
        // On input length counts units including the terminator and count counts bytes; on success
        // length comes back without the terminator. The name is printed only on success, as the
        // array is otherwise not filled.
        DWORD length = 64, type = 0xEEEE, count = 64;
        BYTE data[64];
        const LONG status =
            RegEnumValueW(key, std::strtoul(f[2].c_str(), nullptr, 10), name, &length, nullptr, &type, data, &count);
        out += ":" + Decimal(status) + ":" + (status == ERROR_SUCCESS ? HexFromUnits(name, length) : "-") + ":" +
               Decimal(type) + ":" + Decimal(count);
    } else if (op == "k" && f.size() == 3) {
        WCHAR name[64];
        DWORD length = 64;
        const LONG status = RegEnumKeyExW(key, std::strtoul(f[2].c_str(), nullptr, 10), name, &length, nullptr, nullptr,
                                          nullptr, nullptr);
        out += ":" + Decimal(status) + ":" + (status == ERROR_SUCCESS ? HexFromUnits(name, length) : "-");
    } else {
        // An unknown operation or a wrong number of fields, reached only once KEY has opened.
        out += ":bad";
    }
    RegCloseKey(key);
    return out;
}

// The key of this run's lines, its own among runs at the same time.
std::string RunKey() { return "Software\\QtpDifferential\\P" + std::to_string(GetCurrentProcessId()); }

// Widens char by char, which is enough for the ASCII names built from RunKey.
std::vector<WCHAR> Units(const std::string& ascii) {
    std::vector<WCHAR> units(ascii.begin(), ascii.end());
    units.push_back(0);
    return units;
}

std::string Answer(const std::string& line) {
    // Counts across calls, so each input line gets its own key: L1, L2 and so on.
    static unsigned lineNumber = 0;
    const std::string rootName = RunKey() + "\\L" + std::to_string(++lineNumber);
    const std::vector<WCHAR> rootText = Units(rootName);
    // Process ids are reused, so an earlier run may have left a key of this name.
    DeleteTree(HKEY_CURRENT_USER, rootText.data());
    HKEY root = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, rootText.data(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root, nullptr) !=
        ERROR_SUCCESS)
        return "no-root";
    const std::string out = AnswerEachCall(line, [root](const std::vector<std::string>& f) { return Call(root, f); });
    // The root handle must be closed before its key is deleted.
    RegCloseKey(root);
    DeleteTree(HKEY_CURRENT_USER, rootText.data());
    return out;
}

} // namespace

int main() {
    const int result = AnswerEachLine(Answer);
    // Removes the process's own key after the last line; the QtpDifferential key above it stays.
    DeleteTree(HKEY_CURRENT_USER, Units(RunKey()).data());
    return result;
}
