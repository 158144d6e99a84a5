// WideString: the module's owning string of UTF-16 units.
//
// The text lives in one heap block of exactly its length plus one units, the
// last holding 0. The block is never null between construction and
// destruction (the empty string is a one-unit block), is made with new[] and
// released with delete[], and is never shared: copies get blocks of their
// own. Every change of the text except TrimTrailingSpaces builds a new block,
// so a pointer from GetBuffer lasts only until the next change.
#pragma once

#include <windows.h>

class WideString {
public:
    // Constructors: each starts from the empty string.
    WideString();
    // Signed decimal text of the value.
    explicit WideString(int value);
    // Text of a string resource; empty for a null module or a missing string.
    WideString(HINSTANCE module, UINT id);
    // Copy of a wide text; empty for null.
    explicit WideString(const WCHAR* text);
    // Narrow text in the ANSI code page, converted; empty for null or when
    // the conversion yields nothing.
    explicit WideString(const CHAR* text);
    WideString(const WideString& other);
    virtual ~WideString();

    // Copies are made by construction only.
    WideString& operator=(const WideString&) = delete;

    // Replaces the text with a copy of text (null: the empty string); text may
    // lie inside this string's own block. Answers the new block.
    WCHAR* Assign(const WCHAR* text);
    WCHAR* Assign(const WideString& other);

    // The block itself; the string keeps ownership.
    WCHAR* GetBuffer();
    const WCHAR* GetBuffer() const;

    // Length in units.
    int GetLength() const;

    // 1 when the texts are equal unit for unit, else 0. text must not be null.
    int Equals(const WideString& other) const;
    int Equals(const WCHAR* text) const;

    // A new string: this text followed by other's. Neither changes.
    WideString Concat(const WideString& other) const;

    // Appends to this string and answers a copy of the result. text must not
    // be null; either argument may be this string's own text.
    WideString Append(const WideString& other);
    WideString Append(const WCHAR* text);

    // Replaces every non-overlapping occurrence of pattern, searching left to
    // right and never inside a replacement; answers the number replaced.
    // Neither argument may be null; both may lie inside this string's block.
    // Nothing changes, and nothing is allocated, when nothing matches.
    int ReplaceAll(const WCHAR* pattern, const WCHAR* replacement);

    // Removes trailing U+0020 units in place (the block stays); answers the
    // new length.
    int TrimTrailingSpaces();

    // The empty string, in a fresh block.
    void Clear();

    // Index of the first unit equal to the low 16 bits of character, or -1.
    int IndexOf(int character) const;

    // With a null module: 0, text unchanged. Otherwise the text becomes the
    // resource's (1) or empty when there is no such string (0).
    int LoadFromResource(HINSTANCE module, UINT id);

    // Formats with the platform's wide directives (%s takes a wide text).
    // A null format changes nothing. The capacities tried grow by the
    // format's length F: 2F, 3F, 4F, ... units, each in a block of one unit
    // more. Should the formatter keep failing, for want of room or for any
    // other reason, Format gives up before an attempt would need a capacity
    // above kFormatMaxCapacity units, and leaves the text unchanged: outputs
    // up to that many units are made, whatever the format's length.
    void Format(const WCHAR* format, ...);

    static constexpr size_t kFormatMaxCapacity = 1u << 15;

private:
    // A string resource's text into this string; false when it is missing.
    bool AssignResource(HINSTANCE module, UINT id);
    // A new block holding this text followed by tail, made by formatting.
    WCHAR* JoinedBlock(const WCHAR* tail) const;

    WCHAR* buffer;
};
