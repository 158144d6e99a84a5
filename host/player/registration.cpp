/*
 * Writes one key per shell name under HKEY_LOCAL_MACHINE, each with the same two values, and
 * deletes those keys again. Texts arrive as UTF-8 and become UTF-16 before they reach the
 * registry. Both public functions stop at the first failure and describe it in *error, which must
 * not be null; on success *error is left alone.
 */
#include "registration.h"

#include <ceplatform/shell_names.h>
#include <windows.h>

namespace qtp_player {

namespace {

const char16_t* const kShellNames[] = {u"QTPLAYER", u"QTPLAYER3"};

// Converts in two calls, the first only to count the units. An empty text returns early because
// MultiByteToWideChar refuses a length of zero.
std::u16string Wide(const std::string& text) {
    if (text.empty()) return {};
    int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(units), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
    return wide;
}

std::u16string KeyPath(const char16_t* name) { return std::u16string(CE_SHELL_NAMES_KEY) + u"\\" + name; }

std::string Failure(const char* what, LONG status) {
    return std::string(what) + " (error " + std::to_string(status) + ")";
}

// The byte count takes in the terminator that c_str() supplies: u"ab" is stored as (2 + 1) * 2 = 6
// bytes.
LONG SetValue(HKEY key, LPCWSTR name, DWORD type, const std::u16string& data) {
    return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(WCHAR)));
}

} // namespace

bool RegisterShellNames(const std::string& program, const std::vector<std::string>& arguments, std::string* error) {
    std::u16string widePath = Wide(program);
    // REG_MULTI_SZ: every text terminated, and an empty text at the end.
    std::u16string multi;
    for (const std::string& argument : arguments) {
        multi += Wide(argument);
        // For "-a" and "b" the loop gives five units, both terminators included; the sixth, which
        // ends the list, is the terminator that SetValue counts in.
        multi += u'\0';
    }
    for (const char16_t* name : kShellNames) {
        HKEY key = NULL;
        LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPath(name).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                      &key, nullptr);
        if (status != ERROR_SUCCESS) {
            *error = Failure("cannot create the shell-name key", status);
            return false;
        }
        status = SetValue(key, u"Program", REG_SZ, widePath);
        if (status == ERROR_SUCCESS) status = SetValue(key, u"Arguments", REG_MULTI_SZ, multi);
        RegCloseKey(key);
        // Tested only after the key is closed, so that the handle is let go on a failed write too.
        if (status != ERROR_SUCCESS) {
            *error = Failure("cannot write the shell-name values", status);
            return false;
        }
    }
    return true;
}

bool UnregisterShellNames(std::string* error) {
    for (const char16_t* name : kShellNames) {
        LONG status = RegDeleteKeyW(HKEY_LOCAL_MACHINE, KeyPath(name).c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
            *error = Failure("cannot remove the shell-name key", status);
            return false;
        }
    }
    return true;
}

} // namespace qtp_player
