// BSTR: text with its length in front. The allocation is a 32-bit byte count,
// the text, and one terminating 0 unit; the BSTR points at the text, so it is
// also an ordinary null-terminated string. The null BSTR is the empty text.
#include <oleauto.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kPrefixBytes = sizeof(std::uint32_t);
constexpr std::size_t kTerminatorBytes = sizeof(OLECHAR);
// The byte count must fit its 32-bit prefix; the allocation adds prefix and terminator.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max() - kPrefixBytes - kTerminatorBytes;

std::uint32_t& ByteCount(BSTR text) {
    return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(text) - kPrefixBytes);
}

// A BSTR of `bytes` bytes, copied from `source` or zero-filled when it is null.
BSTR Allocate(const void* source, std::size_t bytes) {
    if (bytes > kMaxBytes) return nullptr;
    // Rounded up to whole units so that the terminator is a whole, aligned unit.
    std::size_t textBytes = (bytes + 1) & ~std::size_t{1};
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefixBytes + textBytes + kTerminatorBytes));
    if (!block) return nullptr;
    unsigned char* text = block + kPrefixBytes;
    if (source)
        std::memcpy(text, source, bytes);
    else
        std::memset(text, 0, bytes);
    std::memset(text + bytes, 0, textBytes - bytes + kTerminatorBytes);
    BSTR result = reinterpret_cast<BSTR>(text);
    ByteCount(result) = static_cast<std::uint32_t>(bytes);
    return result;
}

} // namespace

EXTERN_C BSTR WINAPI SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    std::size_t length = 0;
    while (psz[length]) ++length;
    if (length > kMaxBytes / sizeof(OLECHAR)) return nullptr;
    return Allocate(psz, length * sizeof(OLECHAR));
}

EXTERN_C BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    if (ui > kMaxBytes / sizeof(OLECHAR)) return nullptr;
    return Allocate(strIn, std::size_t{ui} * sizeof(OLECHAR));
}

EXTERN_C BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len) { return Allocate(psz, len); }

EXTERN_C void WINAPI SysFreeString(BSTR bstrString) {
    if (bstrString) std::free(reinterpret_cast<unsigned char*>(bstrString) - kPrefixBytes);
}

EXTERN_C UINT WINAPI SysStringLen(BSTR pbstr) { return pbstr ? ByteCount(pbstr) / sizeof(OLECHAR) : 0; }

EXTERN_C UINT WINAPI SysStringByteLen(BSTR bstr) { return bstr ? ByteCount(bstr) : 0; }
