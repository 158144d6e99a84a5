// Reading numbers from text for the automation conversions.
#include "oleaut/number_text.h"

#include <charconv>
#include <limits>

namespace ce::oleaut {

namespace {

constexpr char16_t kDecimalPoint = u'.';
constexpr char16_t kThousandsSeparator = u',';
constexpr char16_t kCurrencySymbol = u'$';
// Exponents are kept within this bound while they are read; any number
// written with one beyond it is far outside every type's range.
constexpr std::int64_t kExponentBound = 1'000'000'000;

bool IsSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int DigitValue(char16_t c, int base) {
    int value = -1;
    if (IsDigit(c))
        value = c - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c - u'A' + 10;
    return value < base ? value : -1;
}

// The text up to its end or its first 0 unit, read one unit at a time.
class Cursor {
public:
    explicit Cursor(std::u16string_view text) : text_(text.substr(0, text.find(u'\0'))) {}
    char16_t Peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : 0; }
    void Skip(std::size_t count = 1) { pos_ += count; }
    bool AtEnd() const { return pos_ >= text_.size(); }

private:
    std::u16string_view text_;
    std::size_t pos_ = 0;
};

struct Surroundings {
    bool plusSeen = false;
    bool minusSeen = false;
    bool negative = false;
    bool currencySeen = false;
    bool parenOpen = false;
    bool parenClosed = false;
};

// Takes c when it is a sign not seen before, on either side: a plus and a
// minus may both come ("+-5" is -5), neither twice; a minus and parentheses
// make one negative number.
bool TakeSign(char16_t c, Surroundings& s) {
    if (c == u'+' && !s.plusSeen) {
        s.plusSeen = true;
        return true;
    }
    if (c == u'-' && !s.minusSeen) {
        s.minusSeen = s.negative = true;
        return true;
    }
    return false;
}

void ReadLeading(Cursor& in, Surroundings& s) {
    for (;;) {
        char16_t c = in.Peek();
        if (IsSpace(c)) {
        } else if (TakeSign(c, s)) {
        } else if (c == kCurrencySymbol && !s.currencySeen) {
            s.currencySeen = true;
        } else if (c == u'(' && !s.parenOpen) {
            s.parenOpen = s.negative = true;
        } else {
            return;
        }
        in.Skip();
    }
}

// After the number: white space, a sign, a closing parenthesis, and
// currency symbols and thousands separators, each as often as it comes.
void ReadTrailing(Cursor& in, Surroundings& s) {
    for (;;) {
        char16_t c = in.Peek();
        if (IsSpace(c) || c == kCurrencySymbol || c == kThousandsSeparator) {
        } else if (TakeSign(c, s)) {
        } else if (c == u')' && s.parenOpen && !s.parenClosed) {
            s.parenClosed = true;
        } else {
            return;
        }
        in.Skip();
    }
}

// "&H" or "&O" and their digits. False when there is no digit.
bool ReadRadix(Cursor& in, ParsedNumber& number, bool& tooLarge) {
    char16_t letter = in.Peek(1);
    int shift = (letter == u'H' || letter == u'h') ? 4 : 3;
    int base = 1 << shift;
    in.Skip(2);
    number.radix = true;
    bool any = false;
    for (int d; (d = DigitValue(in.Peek(), base)) >= 0; in.Skip()) {
        any = true;
        if (number.bits >> (64 - shift)) tooLarge = true;
        number.bits = (number.bits << shift) | static_cast<unsigned>(d);
    }
    return any;
}

// Appends a digit to the significant digits; zeros in front are dropped.
void AddDigit(ParsedNumber& number, char16_t c) {
    if (c == u'0' && number.digits.empty()) return;
    number.digits.push_back(static_cast<char>(c));
}

// An exponent after 'e' or 'E': an optional sign and at least one digit.
bool ReadExponent(Cursor& in, std::int64_t& exponent) {
    in.Skip();
    bool negative = false;
    if (in.Peek() == u'+' || in.Peek() == u'-') {
        negative = in.Peek() == u'-';
        in.Skip();
    }
    if (!IsDigit(in.Peek())) return false;
    std::int64_t value = 0;
    for (; IsDigit(in.Peek()); in.Skip())
        if (value < kExponentBound) value = value * 10 + (in.Peek() - u'0');
    exponent = negative ? -value : value;
    return true;
}

// Digits with thousands separators, a fraction and an exponent. False when
// there is no digit, or a malformed exponent. Without exponentAllowed an
// 'e' ends the number.
bool ReadDecimal(Cursor& in, ParsedNumber& number, bool exponentAllowed) {
    bool any = false;
    std::int64_t fractionDigits = 0;
    for (;; in.Skip()) {
        char16_t c = in.Peek();
        if (IsDigit(c)) {
            any = true;
            AddDigit(number, c);
        } else if (c != kThousandsSeparator || !any) {
            break;
        }
    }
    // Thousands separators in the fraction are passed over too.
    if (in.Peek() == kDecimalPoint) {
        in.Skip();
        for (; IsDigit(in.Peek()) || in.Peek() == kThousandsSeparator; in.Skip()) {
            if (in.Peek() == kThousandsSeparator) continue;
            any = true;
            AddDigit(number, in.Peek());
            ++fractionDigits;
        }
    }
    if (!any) return false;
    std::int64_t exponent = 0;
    if (exponentAllowed && (in.Peek() == u'e' || in.Peek() == u'E') && !ReadExponent(in, exponent)) return false;

    std::size_t significant = number.digits.find_last_not_of('0') + 1; // 0 when all are zeros
    std::int64_t trailingZeros = static_cast<std::int64_t>(number.digits.size() - significant);
    number.digits.resize(significant);
    number.exponent = number.digits.empty() ? 0 : exponent - fractionDigits + trailingZeros;
    return true;
}

// The position of the decimal point relative to the first significant digit:
// the value lies in [10^(n-1), 10^n) for n = IntegerLength.
std::int64_t IntegerLength(const ParsedNumber& number) {
    return static_cast<std::int64_t>(number.digits.size()) + number.exponent;
}

} // namespace

HRESULT ParseNumber(std::u16string_view text, ParsedNumber& number) {
    ParsedNumber result;
    Cursor in(text);
    Surroundings s;
    ReadLeading(in, s);
    bool tooLarge = false;
    char16_t letter = in.Peek(1);
    bool radix = in.Peek() == u'&' && (letter == u'H' || letter == u'h' || letter == u'O' || letter == u'o');
    // A currency symbol in front of the number rules out an exponent.
    bool read = radix ? ReadRadix(in, result, tooLarge) : ReadDecimal(in, result, !s.currencySeen);
    if (!read) return DISP_E_TYPEMISMATCH;
    ReadTrailing(in, s);
    if (!in.AtEnd() || s.parenOpen != s.parenClosed) return DISP_E_TYPEMISMATCH;
    if (tooLarge) return DISP_E_OVERFLOW;
    result.negative = s.negative && !radix; // "&H" and "&O" numbers take no sign
    number = std::move(result);
    return S_OK;
}

bool RoundMagnitude(const ParsedNumber& number, std::uint64_t& magnitude) {
    const std::string& digits = number.digits;
    std::int64_t integerLength = IntegerLength(number);
    if (digits.empty() || integerLength < 0) {
        magnitude = 0;
        return true;
    }
    if (integerLength > std::numeric_limits<std::uint64_t>::digits10 + 1) return false;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (std::int64_t i = 0; i < integerLength; ++i) {
        unsigned digit = i < static_cast<std::int64_t>(digits.size()) ? digits[i] - '0' : 0;
        if (value > (kMax - digit) / 10) return false;
        value = value * 10 + digit;
    }
    // The fraction has no trailing zeros: a '5' alone is exactly one half.
    std::size_t fraction = static_cast<std::size_t>(integerLength);
    if (fraction < digits.size()) {
        char first = digits[fraction];
        bool exactHalf = first == '5' && fraction + 1 == digits.size();
        bool up = first > '5' || (first == '5' && !exactHalf) || (exactHalf && (value & 1));
        if (up) {
            if (value == kMax) return false;
            ++value;
        }
    }
    magnitude = value;
    return true;
}

bool MagnitudeToDouble(const ParsedNumber& number, double& magnitude) {
    constexpr std::int64_t kBeyondRange = std::numeric_limits<double>::max_exponent10 + 2;
    constexpr std::int64_t kBelowRange = std::numeric_limits<double>::min_exponent10 - 400;
    std::int64_t integerLength = IntegerLength(number);
    if (number.digits.empty() || integerLength < kBelowRange) {
        magnitude = 0;
        return true;
    }
    if (integerLength > kBeyondRange) return false;
    std::string text = number.digits + "e" + std::to_string(number.exponent);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        if (integerLength > 0) return false;
        value = 0;
    } else if (error != std::errc()) {
        return false;
    }
    magnitude = value;
    return true;
}

} // namespace ce::oleaut
