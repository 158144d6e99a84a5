// GUIDs as text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include <objbase.h>

namespace {

constexpr int kTextUnits = 38;
// Where each of the 16 bytes stands in the text, in the order of the GUID's
// fields (Data1 to Data3 most significant byte first).
constexpr int kBytePositions[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
constexpr int kDashPositions[4] = {9, 14, 19, 24};

int HexValue(OLECHAR c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The GUID's bytes in text order.
void ToTextOrder(REFGUID guid, std::uint8_t bytes[16]) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(guid.Data1 >> (24 - 8 * i));
    bytes[4] = static_cast<std::uint8_t>(guid.Data2 >> 8);
    bytes[5] = static_cast<std::uint8_t>(guid.Data2);
    bytes[6] = static_cast<std::uint8_t>(guid.Data3 >> 8);
    bytes[7] = static_cast<std::uint8_t>(guid.Data3);
    for (int i = 0; i < 8; ++i) bytes[8 + i] = guid.Data4[i];
}

GUID FromTextOrder(const std::uint8_t bytes[16]) {
    GUID guid;
    guid.Data1 =
        (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
    guid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
    return guid;
}

} // namespace

// Upper-case hexadecimal digits. The answer counts the terminator; 0 when the
// buffer has fewer than 39 units, and nothing is written then.
EXTERN_C int STDAPICALLTYPE StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
    if (!lpsz || cchMax < kTextUnits + 1) return 0;
    static const char kDigits[] = "0123456789ABCDEF";
    std::uint8_t bytes[16];
    ToTextOrder(rguid, bytes);
    lpsz[0] = u'{';
    for (int dash : kDashPositions) lpsz[dash] = u'-';
    for (int i = 0; i < 16; ++i) {
        lpsz[kBytePositions[i]] = static_cast<OLECHAR>(kDigits[bytes[i] >> 4]);
        lpsz[kBytePositions[i] + 1] = static_cast<OLECHAR>(kDigits[bytes[i] & 0xF]);
    }
    lpsz[kTextUnits - 1] = u'}';
    lpsz[kTextUnits] = 0;
    return kTextUnits + 1;
}

// Hexadecimal digits in either letter case, braces and dashes exactly in
// place, nothing after the closing brace. A null text is the null GUID.
// CO_E_CLASSSTRING for any other text, with `*pclsid` left as it was.
EXTERN_C HRESULT STDAPICALLTYPE CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
    if (!pclsid) return E_INVALIDARG;
    if (!lpsz) {
        *pclsid = GUID{};
        return S_OK;
    }
    for (int i = 0; i < kTextUnits; ++i)
        if (!lpsz[i]) return CO_E_CLASSSTRING;
    if (lpsz[0] != u'{' || lpsz[kTextUnits - 1] != u'}' || lpsz[kTextUnits] != 0) return CO_E_CLASSSTRING;
    for (int dash : kDashPositions)
        if (lpsz[dash] != u'-') return CO_E_CLASSSTRING;
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) {
        int high = HexValue(lpsz[kBytePositions[i]]);
        int low = HexValue(lpsz[kBytePositions[i] + 1]);
        if (high < 0 || low < 0) return CO_E_CLASSSTRING;
        bytes[i] = static_cast<std::uint8_t>((high << 4) | low);
    }
    *pclsid = FromTextOrder(bytes);
    return S_OK;
}
