// The wide formatter and _wtol of the run-time library that the module
// imports, one call a line:
//   COUNT FORMAT ARG...   _snwprintf(buffer, COUNT, FORMAT, ARG...)
//   wtol TEXT             _wtol(TEXT)
// FORMAT and TEXT as hex units; each ARG is i:INT, l:INT64, r:REAL_BITS,
// w:HEX_UNITS or n:HEX_BYTES (a wide or narrow text; "null" for none); at
// most four. Answers:
//   RETURN ERRNO UNITS    (the buffer's COUNT + 2 units; 0xaaaa untouched)
//   VALUE ERRNO
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "differential/probe_io.h"

namespace {

using namespace qtp::differential;

using Formatter = int (*)(WCHAR*, size_t, const WCHAR*, ...);
using TextToLong = LONG (*)(const WCHAR*);

#ifdef _WIN32
// The DLL's own functions, as the module's import table names them: the
// compiler's headers may put a replacement of their own under these names.
HMODULE RunTime() {
    static const HMODULE dll = LoadLibraryW(L"msvcrt.dll");
    return dll;
}
const Formatter kFormat = reinterpret_cast<Formatter>(GetProcAddress(RunTime(), "_snwprintf"));
const TextToLong kWtol = reinterpret_cast<TextToLong>(GetProcAddress(RunTime(), "_wtol"));
bool Loaded() { return kFormat && kWtol; }
#else
const Formatter kFormat = _snwprintf;
const TextToLong kWtol = _wtol;
bool Loaded() { return true; }
#endif

struct Arg {
    char kind;
    long long integer = 0;
    double real = 0;
    std::vector<WCHAR> wide;
    std::string narrow;
    bool null = false;
};

bool ParseArg(const std::string& field, Arg& arg) {
    if (field.size() < 2 || field[1] != ':') return false;
    arg.kind = field[0];
    const std::string value = field.substr(2);
    arg.null = value == "null";
    switch (arg.kind) {
    case 'i':
    case 'l': arg.integer = std::strtoll(value.c_str(), nullptr, 10); return true;
    case 'r': {
        const std::uint64_t bits = std::strtoull(value.c_str(), nullptr, 16);
        std::memcpy(&arg.real, &bits, sizeof bits);
        return true;
    }
    case 'w':
        arg.wide = UnitsFromHex(value);
        arg.wide.push_back(0);
        return true;
    case 'n':
        for (std::size_t i = 0; value != "-" && i + 2 <= value.size(); i += 2)
            arg.narrow += static_cast<char>(std::strtoul(value.substr(i, 2).c_str(), nullptr, 16));
        return true;
    default: return false;
    }
}

// Calls the formatter with the arguments collected so far, after adding
// the next one in its own type.
template <class... Collected>
int Call(WCHAR* buffer, size_t count, const WCHAR* format, const std::vector<Arg>& args, std::size_t next,
         Collected... collected) {
    if constexpr (sizeof...(Collected) < 4) {
        if (next < args.size()) {
            const Arg& a = args[next];
            switch (a.kind) {
            case 'i': return Call(buffer, count, format, args, next + 1, collected..., static_cast<int>(a.integer));
            case 'l': return Call(buffer, count, format, args, next + 1, collected..., a.integer);
            case 'r': return Call(buffer, count, format, args, next + 1, collected..., a.real);
            case 'w':
                return Call(buffer, count, format, args, next + 1, collected...,
                            a.null ? static_cast<const WCHAR*>(nullptr) : a.wide.data());
            default:
                return Call(buffer, count, format, args, next + 1, collected...,
                            a.null ? static_cast<const char*>(nullptr) : a.narrow.c_str());
            }
        }
    }
    return kFormat(buffer, count, format, collected...);
}

std::string Answer(const std::string& line) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() == 2 && f[0] == "wtol") {
        std::vector<WCHAR> text = UnitsFromHex(f[1]);
        text.push_back(0);
        errno = 0;
        const long value = kWtol(text.data());
        return Decimal(value) + " " + Decimal(errno);
    }
    if (f.size() < 2 || f.size() > 6) return "bad-input";
    const std::size_t count = std::strtoul(f[0].c_str(), nullptr, 10);
    std::vector<WCHAR> format = UnitsFromHex(f[1]);
    format.push_back(0);
    std::vector<Arg> args(f.size() - 2);
    for (std::size_t i = 2; i < f.size(); ++i)
        if (!ParseArg(f[i], args[i - 2])) return "bad-input";
    std::vector<WCHAR> buffer(count + 2, 0xAAAA);
    errno = 0;
    const int result = Call(buffer.data(), count, format.data(), args, 0);
    return Decimal(result) + " " + Decimal(errno) + " " + HexFromUnits(buffer.data(), buffer.size());
}

} // namespace

int main() {
    if (!Loaded()) return 1;
    return AnswerEachLine(Answer);
}
