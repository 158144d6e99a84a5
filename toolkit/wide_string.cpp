// WideString: one exactly sized block per text.
#include "toolkit/wide_string.h"

#include "contract/ce_compat.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

// Even the empty string owns a block made with new[], so the delete[] in Assign, Append,
// ReplaceAll and the destructor fits whatever buffer holds. Each constructor starts from such a
// block because Assign releases the old one.
WCHAR* EmptyBlock() {
    WCHAR* block = new WCHAR[1];
    block[0] = 0;
    return block;
}

// Up to ten digits, a sign and the terminator.
const int kDecimalUnits = 12;

} // namespace

WideString::WideString() : buffer(EmptyBlock()) {}

WideString::WideString(int value) : buffer(EmptyBlock()) {
    WCHAR digits[kDecimalUnits];
    Assign(_ltow(value, digits, 10));
}

WideString::WideString(HINSTANCE module, UINT id) : buffer(EmptyBlock()) {
    if (module) AssignResource(module, id);
}

WideString::WideString(const WCHAR* text) : buffer(EmptyBlock()) { Assign(text); }

WideString::WideString(const CHAR* text) : buffer(EmptyBlock()) {
    if (!text) return;
    // With a source length of -1 the call counts the terminator too: "abc" needs 4 units. This
    // call only measures; the next one converts.
    int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
    if (needed <= 0) return;
    WCHAR* converted = new WCHAR[needed]();
    MultiByteToWideChar(CP_ACP, 0, text, -1, converted, needed);
    Assign(converted);
    delete[] converted;
}

WideString::WideString(const WideString& other) : buffer(EmptyBlock()) { Assign(other.buffer); }

WideString::~WideString() {
    delete[] buffer;
    buffer = NULL;
}

// The length runs to the first zero unit. With the text "abcd", Assign(GetBuffer() + 2) leaves
// "cd".
WCHAR* WideString::Assign(const WCHAR* text) {
    size_t length = text ? wcslen(text) : 0;
    WCHAR* block = new WCHAR[length + 1];
    if (length) memcpy(block, text, length * sizeof(WCHAR));
    block[length] = 0;
    // Only now may the old block go: text may lie inside it.
    delete[] buffer;
    buffer = block;
    return buffer;
}

WCHAR* WideString::Assign(const WideString& other) { return Assign(other.buffer); }

WCHAR* WideString::GetBuffer() { return buffer; }

const WCHAR* WideString::GetBuffer() const { return buffer; }

// Counted afresh on each call, so a zero written through GetBuffer shortens the length at once.
int WideString::GetLength() const { return buffer ? static_cast<int>(wcslen(buffer)) : 0; }

int WideString::Equals(const WideString& other) const { return Equals(other.buffer); }

int WideString::Equals(const WCHAR* text) const { return wcscmp(buffer, text) == 0 ? 1 : 0; }

// units includes the terminator, so the formatter has room for both texts and the final zero: "ab"
// and "cd" take 5. The caller owns the block and must release it with delete[].
WCHAR* WideString::JoinedBlock(const WCHAR* tail) const {
    size_t units = wcslen(buffer) + wcslen(tail) + 1;
    WCHAR* block = new WCHAR[units]();
    _snwprintf(block, units, TEXT("%s%s"), buffer, tail);
    return block;
}

WideString WideString::Concat(const WideString& other) const {
    WCHAR* block = JoinedBlock(other.buffer);
    WideString result(block);
    delete[] block;
    return result;
}

WideString WideString::Append(const WideString& other) { return Append(other.buffer); }

// JoinedBlock reads text before the old block is released, so appending a string to itself works:
// "ab" becomes "abab".
WideString WideString::Append(const WCHAR* text) {
    WCHAR* block = JoinedBlock(text);
    delete[] buffer;
    buffer = block;
    return WideString(*this);
}

int WideString::ReplaceAll(const WCHAR* pattern, const WCHAR* replacement) {
    size_t patternLength = wcslen(pattern);
    // wcsstr finds an empty pattern wherever it looks, and stepping on by 0 units would keep the
    // counting loop running forever.
    if (patternLength == 0) return 0;
    size_t replacementLength = wcslen(replacement);
    size_t length = wcslen(buffer);
    if (length == 0) return 0;

    int count = 0;
    for (const WCHAR* match = wcsstr(buffer, pattern); match; match = wcsstr(match + patternLength, pattern)) ++count;
    if (count == 0) return 0;

    // Matches do not overlap, so the text holds count whole patterns.
    size_t units = length - patternLength * count + replacementLength * count + 1;
    // Replacing "aa" by "b" in "aaa" gives one match and 3 - 2 + 1 + 1 = 3 units: "ba" and its
    // terminator.
    WCHAR* block = new WCHAR[units]();
    WCHAR* out = block;
    const WCHAR* rest = buffer;
    // This search must find the same matches as the counting loop, or the block would have the
    // wrong size. Both walk the old text and resume just after a match.
    for (const WCHAR* match = wcsstr(rest, pattern); match; match = wcsstr(rest, pattern)) {
        size_t before = static_cast<size_t>(match - rest);
        memcpy(out, rest, before * sizeof(WCHAR));
        out += before;
        memcpy(out, replacement, replacementLength * sizeof(WCHAR));
        out += replacementLength;
        rest = match + patternLength;
    }
    memcpy(out, rest, (wcslen(rest) + 1) * sizeof(WCHAR));
    // Pattern and replacement may lie in the old block: it goes last.
    delete[] buffer;
    buffer = block;
    return count;
}

// Spaces are overwritten with zeros, so pointers from GetBuffer stay valid and the block may end
// up longer than its text needs. A trailing tab stops the trimming.
int WideString::TrimTrailingSpaces() {
    if (!buffer) return -1;
    int length = GetLength();
    while (length > 0 && buffer[length - 1] == 0x0020) buffer[--length] = 0;
    return length;
}

void WideString::Clear() { Assign(static_cast<const WCHAR*>(NULL)); }

// The terminator lies outside the range searched, so looking for 0 gives -1.
int WideString::IndexOf(int character) const {
    WCHAR unit = static_cast<WCHAR>(character & 0xFFFF);
    int length = GetLength();
    for (int i = 0; i < length; ++i)
        if (buffer[i] == unit) return i;
    return -1;
}

int WideString::LoadFromResource(HINSTANCE module, UINT id) {
    if (!module) return 0;
    // AssignResource changes nothing when the string is missing, so the text must be emptied
    // first.
    Clear();
    return AssignResource(module, id) ? 1 : 0;
}

bool WideString::AssignResource(HINSTANCE module, UINT id) {
    // The resource's own text, not terminated; its length is the 16-bit word
    // just before it. An id that its block leaves out has a text of length 0
    // (a string table cannot hold an empty string): it is missing too.
    const WCHAR* text = StringResourceText(module, id);
    if (!text) return false;
    WORD length = *(reinterpret_cast<const WORD*>(text) - 1);
    if (length == 0) return false;
    // Assign needs a terminated text; the extra unit, zeroed by the (), supplies the end that the
    // resource lacks.
    WCHAR* copy = new WCHAR[length + 1]();
    memcpy(copy, text, length * sizeof(WCHAR));
    Assign(copy);
    delete[] copy;
    return true;
}

void WideString::Format(const WCHAR* format, ...) {
    if (!format) return;
    size_t formatLength = wcslen(format);
    va_list values;
    va_start(values, format);
    // A format of 10 units tries capacities of 20, 30, 40 and so on up to 32760. One longer than
    // 16384 units gets no attempt at all.
    for (size_t multiplier = 2; multiplier * formatLength <= kFormatMaxCapacity; ++multiplier) {
        size_t capacity = multiplier * formatLength;
        // The formatter can fill all capacity units without adding a terminator; the extra zeroed
        // unit ends the text then.
        WCHAR* block = new WCHAR[capacity + 1]();
        // An attempt uses up its argument list, so each one works on a fresh copy.
        va_list attempt;
        va_copy(attempt, values);
        int written = _vsnwprintf(block, capacity, format, attempt);
        va_end(attempt);
        if (written >= 0) {
            // The old text is released only after formatting, so arguments may point into this
            // string's own block.
            Assign(block);
            delete[] block;
            break;
        }
        delete[] block;
        // An empty format has one capacity only.
        if (formatLength == 0) break;
    }
    va_end(values);
}
