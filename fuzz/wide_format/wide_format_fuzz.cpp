// _snwprintf with directives made from the input (any flags, widths and
// precisions given in the text or as arguments, every size prefix and
// type), each with an argument of the type it reads, into a buffer of any
// size. Texts, numbers and the literal text around a directive come from
// the input too.
#include <windows.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The C type of the value passed after the format. A variadic call cannot check it, so it has to
// agree with what the directive reads.
enum class Arg { None, Int, Int64, Pointer, Narrow, Wide };

// Each star takes an int of its own ahead of the value, the width before the precision.
struct Directive {
    std::u16string text; // from the '%' to the type
    Arg arg = Arg::None;
    bool starWidth = false;
    bool starPrecision = false;
};

// At most three digits, so up to 999, which is well past the largest buffer of 300 units. No
// digits at all is possible too, which after a '.' leaves a bare point.
void Digits(FuzzedDataProvider& in, std::u16string& out) {
    int count = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < count; ++i) out.push_back(static_cast<char16_t>(u'0' + in.ConsumeIntegralInRange(0, 9)));
}

Directive MakeDirective(FuzzedDataProvider& in) {
    static const char16_t kFlags[] = u"-+ #0";
    static const char16_t* const kSizes[] = {u"", u"h", u"l", u"ll", u"I64", u"I32", u"I", u"w"};
    static const char16_t kTypes[] = u"diuoxXpcCsS%qZ";
    Directive d;
    d.text = u"%";
    for (int flags = in.ConsumeIntegralInRange(0, 3); flags > 0; --flags)
        d.text.push_back(kFlags[in.ConsumeIntegralInRange(0, 4)]);
    // The assignment inside the condition is meant: it records that the text has a star, so that
    // the caller passes an int for it.
    if ((d.starWidth = in.ConsumeBool()))
        d.text.push_back(u'*');
    else
        Digits(in, d.text);
    if (in.ConsumeBool()) {
        d.text.push_back(u'.');
        if ((d.starPrecision = in.ConsumeBool()))
            d.text.push_back(u'*');
        else
            Digits(in, d.text);
    }
    const std::u16string size = in.PickValueInArray(kSizes);
    // The 14 types have indexes 0 to 13; the array's terminator is left out.
    const char16_t type = kTypes[in.ConsumeIntegralInRange<size_t>(0, 13)];
    d.text += size;
    d.text.push_back(type);
    // The argument each type reads with that size, as the formatter's callers pass it.
    const bool shortSize = size == u"h";
    const bool longSize = size == u"l" || size == u"w" || size == u"I32";
    const bool size64 = size == u"ll" || size == u"I64" || size == u"I";
    switch (type) {
    case u'd':
    case u'i':
    case u'u':
    case u'o':
    case u'x':
    // A short is promoted to int in a variadic call, so the h prefix needs no case of its own.
    case u'X': d.arg = size64 ? Arg::Int64 : Arg::Int; break;
    case u'p': d.arg = Arg::Pointer; break;
    case u'c':
    case u'C': d.arg = Arg::Int; break;
    // The two text types have opposite defaults: %s is wide unless h makes it narrow, and %S is
    // narrow unless l, w or I32 makes it wide. So %hs and %llS both take narrow text, %lS wide.
    case u's': d.arg = shortSize ? Arg::Narrow : Arg::Wide; break;
    case u'S': d.arg = longSize ? Arg::Wide : Arg::Narrow; break;
    default: d.arg = Arg::None; break;
    }
    return d;
}

// Literal text: any units but '%' and the terminator.
std::u16string Literal(FuzzedDataProvider& in) {
    std::u16string text;
    for (int count = in.ConsumeIntegralInRange(0, 4); count > 0; --count) {
        // A dropped unit still counts towards the number drawn, so the text may come out shorter.
        // A zero would end the format early, and a '%' would start a directive that has no
        // argument prepared.
        char16_t unit = in.ConsumeIntegral<char16_t>();
        if (unit != 0 && unit != u'%') text.push_back(unit);
    }
    return text;
}

// The stars' ints are expanded ahead of the value, in the order given, as the directive reads
// them.
template <class... Stars>
int FormatWith(WCHAR* buffer, size_t count, const std::u16string& format, const Directive& d, FuzzedDataProvider& in,
               const std::string& narrow, const std::u16string& wide, Stars... stars) {
    const WCHAR* f = reinterpret_cast<const WCHAR*>(format.c_str());
    switch (d.arg) {
    case Arg::None: return _snwprintf(buffer, count, f, stars...);
    case Arg::Int: return _snwprintf(buffer, count, f, stars..., in.ConsumeIntegral<int>());
    case Arg::Int64: return _snwprintf(buffer, count, f, stars..., in.ConsumeIntegral<long long>());
    case Arg::Pointer:
        return _snwprintf(buffer, count, f, stars..., reinterpret_cast<void*>(in.ConsumeIntegral<uintptr_t>()));
    // A null text is tried as well as a real one.
    case Arg::Narrow: return _snwprintf(buffer, count, f, stars..., in.ConsumeBool() ? nullptr : narrow.c_str());
    case Arg::Wide:
        return _snwprintf(buffer, count, f, stars...,
                          in.ConsumeBool() ? nullptr : reinterpret_cast<const WCHAR*>(wide.c_str()));
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const size_t count = in.ConsumeIntegralInRange<size_t>(0, 300);
    const std::string narrow = in.ConsumeRandomLengthString(64);
    std::u16string wide;
    // Both halves of a unit get the same byte: 0x41 becomes 0x4141. The cast to unsigned char
    // keeps 0x80 from going negative, so it becomes 0x8080.
    for (char c : in.ConsumeRandomLengthString(64))
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c) * 0x0101));
    const Directive d = MakeDirective(in);
    const std::u16string format = Literal(in) + d.text + Literal(in);
    // A negative width given by a star means left alignment, and a negative precision counts as
    // none.
    const int width = in.ConsumeIntegralInRange(-1000, 1000);
    const int precision = in.ConsumeIntegralInRange(-1000, 1000);

    // Exactly count units, so that a write past the end is caught.
    std::vector<WCHAR> buffer(count);
    // A count of 0 goes with a null buffer.
    WCHAR* out = count ? buffer.data() : nullptr;
    int result;
    // Only the stars present in the text get an int; one too many or too few would shift the value
    // that the directive reads.
    if (d.starWidth && d.starPrecision)
        result = FormatWith(out, count, format, d, in, narrow, wide, width, precision);
    else if (d.starWidth)
        result = FormatWith(out, count, format, d, in, narrow, wide, width);
    else if (d.starPrecision)
        result = FormatWith(out, count, format, d, in, narrow, wide, precision);
    else
        result = FormatWith(out, count, format, d, in, narrow, wide);
    // With a count of 5, a result of 5 is allowed: the text fills the buffer and leaves no room
    // for a terminator. A result of 3 requires buffer[3] to be 0. A negative result passes both
    // checks, and testing for it first keeps it from being used as an index.
    if (result > static_cast<int>(count)) std::abort();
    if (result >= 0 && static_cast<size_t>(result) < count && buffer[result] != 0) std::abort();
    return 0;
}
