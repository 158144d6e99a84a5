// Narrow text to UTF-16. Every code page that the platform knows is UTF-8.
#include "crt.h"
#include "utf/conversion.h"

#include <cstring>

namespace {

bool IsUtf8CodePage(UINT codePage) {
    return codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == CP_OEMCP || codePage == CP_UTF8;
}

DWORD AllowedFlags(UINT codePage) {
    // The named UTF-8 page takes MB_ERR_INVALID_CHARS alone; the ANSI and OEM
    // pages also take MB_PRECOMPOSED, which UTF-8 text satisfies as it is.
    return codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : (MB_ERR_INVALID_CHARS | MB_PRECOMPOSED);
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

} // namespace

EXTERN_C UINT WINAPI GetACP() { return CP_UTF8; }

EXTERN_C int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR output,
                                        int outputUnits) {
    if (!source || sourceBytes == 0 || outputUnits < 0 || (!output && outputUnits > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    if (!IsUtf8CodePage(codePage)) return Fail(ERROR_INVALID_PARAMETER);
    if (flags & ~AllowedFlags(codePage)) return Fail(ERROR_INVALID_FLAGS);

    std::size_t length = sourceBytes < 0 ? std::strlen(source) + 1 : static_cast<std::size_t>(sourceBytes);
    std::string_view rest(source, length);
    std::size_t needed = 0;
    char16_t units[2];
    while (!rest.empty()) {
        ce::Utf8Step step = ce::DecodeUtf8(rest);
        if (!step.valid && (flags & MB_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        rest.remove_prefix(step.bytes);
        std::size_t count = ce::EncodeUtf16(step.codePoint, units);
        if (outputUnits > 0) {
            if (needed + count > static_cast<std::size_t>(outputUnits)) return Fail(ERROR_INSUFFICIENT_BUFFER);
            for (std::size_t i = 0; i < count; ++i) output[needed + i] = units[i];
        }
        needed += count;
        if (needed > 0x7FFFFFFF) return Fail(ERROR_INVALID_PARAMETER);
    }
    return static_cast<int>(needed);
}
