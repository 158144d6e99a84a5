/*
 * Turns a shell name into a program and its arguments by reading two values of the name's registry
 * key. LookUpShellName opens the key, ReadText fetches each value as UTF-16 text, and
 * SplitArguments or SplitMulti divides the arguments, depending on the value's type. The result is
 * built aside and reaches the caller only when the whole lookup has succeeded.
 */
#include "shell/shell_names.h"

#include <ceplatform/shell_names.h>

#include "shell/arguments.h"
#include "utf/conversion.h"

namespace ce::shell {

namespace {

// Values longer than this are not a program and its arguments.
constexpr DWORD kMaxValueBytes = 64 * 1024;

// Closes the key on whichever return LookUpShellName takes.
struct KeyHolder {
    HKEY key = NULL;
    ~KeyHolder() {
        if (key) RegCloseKey(key);
    }
};

// A value's type and its text (a REG_SZ without its terminator): answers
// ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a missing value, or another error.
LONG ReadText(HKEY key, LPCWSTR name, DWORD* type, std::u16string* text) {
    DWORD bytes = 0;
    // Without a buffer this query gives only the type and size, so the limit is checked before any
    // memory is set aside.
    LONG status = RegQueryValueExW(key, name, nullptr, type, nullptr, &bytes);
    if (status != ERROR_SUCCESS) return status;
    if (bytes > kMaxValueBytes) return ERROR_MORE_DATA;
    // The extra unit covers an odd size: 5 bytes get 3 units, which is 6 bytes, so the second
    // query stays inside the buffer.
    std::u16string buffer(bytes / sizeof(WCHAR) + 1, u'\0');
    status = RegQueryValueExW(key, name, nullptr, type, reinterpret_cast<LPBYTE>(buffer.data()), &bytes);
    if (status != ERROR_SUCCESS) return status;
    buffer.resize(bytes / sizeof(WCHAR));
    while (!buffer.empty() && buffer.back() == 0 && *type == REG_SZ) buffer.pop_back();
    *text = std::move(buffer);
    return ERROR_SUCCESS;
}

// Each text ends in a NUL: a, NUL, b, NUL, NUL gives a and b. A last text without its NUL is kept
// as well.
std::vector<std::string> SplitMulti(const std::u16string& texts) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < texts.size()) {
        std::size_t end = texts.find(u'\0', start);
        if (end == std::u16string::npos) end = texts.size();
        if (end == start) break; // the empty text ends the list
        out.push_back(ToUtf8(std::u16string_view(texts).substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

} // namespace

DWORD LookUpShellName(const std::u16string& name, ShellProgram* out) {
    // A name is one key: it does not reach into other keys.
    if (name.empty() || name.find(u'\\') != std::u16string::npos) return ERROR_FILE_NOT_FOUND;
    std::u16string path = std::u16string(CE_SHELL_NAMES_KEY) + u"\\" + name;
    KeyHolder key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key.key) != ERROR_SUCCESS)
        return ERROR_FILE_NOT_FOUND;

    DWORD type = REG_NONE;
    std::u16string program;
    if (ReadText(key.key, u"Program", &type, &program) != ERROR_SUCCESS || type != REG_SZ || program.empty())
        return ERROR_NO_ASSOCIATION;
    ShellProgram result;
    result.program = ToUtf8(std::u16string_view(program));

    std::u16string arguments;
    LONG status = ReadText(key.key, u"Arguments", &type, &arguments);
    // A missing value means no arguments; another failure refuses the name.
    if (status == ERROR_SUCCESS) {
        if (type == REG_SZ)
            result.arguments = SplitArguments(ToUtf8(std::u16string_view(arguments)));
        else if (type == REG_MULTI_SZ)
            result.arguments = SplitMulti(arguments);
        else
            return ERROR_NO_ASSOCIATION;
    } else if (status != ERROR_FILE_NOT_FOUND) {
        return ERROR_NO_ASSOCIATION;
    }
    *out = std::move(result);
    return ERROR_SUCCESS;
}

} // namespace ce::shell
