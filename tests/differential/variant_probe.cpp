// VariantChangeType, one conversion a line:
//   FROM TO FLAGS VALUE   (types and flags in decimal)
// VALUE by the source's type: a decimal integer; a real's bits in hex (8
// digits for VT_R4, 16 for VT_R8); a text as hex units ("-" empty, "null" a
// null BSTR); "-" for VT_EMPTY and VT_NULL. Answers:
//   HRESULT VT VALUE      (the result written the same way, "-" on failure)
#include <windows.h>
#include <oleauto.h>

#include <cstdlib>
#include <cstring>

#include "differential/probe_io.h"

namespace {

using namespace qtp::differential;

// Fills v from the text and returns false for a type it can't build. In that case nothing has been
// allocated, so the caller may drop v without clearing it; after true, the caller owns any string
// in it.
bool MakeSource(VARTYPE vt, const std::string& value, VARIANT& v) {
    VariantInit(&v);
    v.vt = vt;
    const long long integer = std::strtoll(value.c_str(), nullptr, 10);
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    // The casts keep the low bits, so 300 as VT_UI1 becomes 44.
    case VT_I1: v.cVal = static_cast<CHAR>(integer); return true;
    case VT_UI1: v.bVal = static_cast<BYTE>(integer); return true;
    case VT_I2: v.iVal = static_cast<SHORT>(integer); return true;
    case VT_UI2: v.uiVal = static_cast<USHORT>(integer); return true;
    // Stored as given, so values other than 0 and -1 (VARIANT_TRUE) can be tried too.
    case VT_BOOL: v.boolVal = static_cast<VARIANT_BOOL>(integer); return true;
    case VT_I4:
    case VT_INT: v.lVal = static_cast<LONG>(integer); return true;
    case VT_UI4:
    case VT_UINT: v.ulVal = static_cast<ULONG>(std::strtoull(value.c_str(), nullptr, 10)); return true;
    case VT_I8: v.llVal = integer; return true;
    // Parsed unsigned, because strtoll would clamp anything above the signed 64-bit maximum.
    case VT_UI8: v.ullVal = std::strtoull(value.c_str(), nullptr, 10); return true;
    case VT_R4: {
        const auto bits = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 16));
        // Copying the bits keeps negative zero and NaN payloads exact; 3f800000 is 1.0.
        std::memcpy(&v.fltVal, &bits, sizeof bits);
        return true;
    }
    case VT_R8: {
        const std::uint64_t bits = std::strtoull(value.c_str(), nullptr, 16);
        std::memcpy(&v.dblVal, &bits, sizeof bits);
        return true;
    }
    case VT_BSTR: {
        // A null BSTR is kept apart from "-", which allocates an empty string.
        if (value == "null") {
            v.bstrVal = nullptr;
            return true;
        }
        const std::vector<WCHAR> units = UnitsFromHex(value);
        // The explicit length lets zero units inside the text survive.
        v.bstrVal = SysAllocStringLen(units.data(), static_cast<UINT>(units.size()));
        return true;
    }
    default: return false;
    }
}

// The inverse of MakeSource, chosen by the type the variant really holds, not the one asked for.
std::string ValueText(const VARIANT& v) {
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: return "-";
    case VT_I1: return Decimal(v.cVal);
    case VT_UI1: return Decimal(v.bVal);
    case VT_I2: return Decimal(v.iVal);
    case VT_UI2: return Decimal(v.uiVal);
    case VT_BOOL: return Decimal(v.boolVal);
    case VT_I4:
    case VT_INT: return Decimal(v.lVal);
    case VT_UI4:
    case VT_UINT: return Decimal(v.ulVal);
    case VT_I8: return Decimal(v.llVal);
    // Decimal takes a signed value and would print the largest VT_UI8 as -1.
    case VT_UI8: return std::to_string(v.ullVal);
    case VT_R4: {
        std::uint32_t bits;
        std::memcpy(&bits, &v.fltVal, sizeof bits);
        return Hex(bits, 8);
    }
    case VT_R8: {
        std::uint64_t bits;
        std::memcpy(&bits, &v.dblVal, sizeof bits);
        return Hex(bits, 16);
    }
    case VT_BSTR: return v.bstrVal ? HexFromUnits(v.bstrVal, SysStringLen(v.bstrVal)) : "null";
    // Reached by a successful conversion to a type not listed here, such as VT_DATE.
    default: return "?";
    }
}

// For example, "3 8 0 42" turns a VT_I4 into a VT_BSTR and answers "00000000 8 00340032".
std::string Answer(const std::string& line) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() != 4) return "bad-input";
    const auto from = static_cast<VARTYPE>(std::atoi(f[0].c_str()));
    const auto to = static_cast<VARTYPE>(std::atoi(f[1].c_str()));
    const auto flags = static_cast<USHORT>(std::atoi(f[2].c_str()));
    VARIANT source, result;
    if (!MakeSource(from, f[3], source)) return "bad-input";
    // VariantChangeType clears its destination first, so result must be a valid variant
    // beforehand.
    VariantInit(&result);
    const HRESULT hr = VariantChangeType(&result, &source, flags, to);
    // Going through 32 unsigned bits stops a negative HRESULT from being sign-extended to 16
    // digits.
    std::string answer = Hex(static_cast<std::uint32_t>(hr), 8) + " " + Decimal(result.vt) + " " +
                         (SUCCEEDED(hr) ? ValueText(result) : "-");
    // Source and result are separate variants, each owning its own string, so both are cleared,
    // and only after the answer has been built.
    VariantClear(&result);
    VariantClear(&source);
    return answer;
}

} // namespace

int main() { return AnswerEachLine(Answer); }
