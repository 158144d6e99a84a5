// Typed 32-bit handles.
//
// The device's records carry handles as 32-bit words, so every handle here is
// a 32-bit value. Each kind of handle is its own type: an HFONT does not pass
// for an HBITMAP, while every GDI handle converts to HGDIOBJ (and back with an
// explicit cast), as the Win32 pointer handles do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace ce {

template <class Tag>
struct Handle {
    std::uint32_t value;

    Handle() = default;
    constexpr Handle(std::nullptr_t) : value(0) {}
    constexpr explicit Handle(std::uint32_t v) : value(v) {}
    constexpr explicit Handle(std::int32_t v) : value(static_cast<std::uint32_t>(v)) {}
    constexpr explicit Handle(std::uint64_t v) : value(static_cast<std::uint32_t>(v)) {}
    constexpr explicit Handle(std::int64_t v) : value(static_cast<std::uint32_t>(v)) {}
    constexpr explicit Handle(unsigned long long v) : value(static_cast<std::uint32_t>(v)) {}
    constexpr explicit Handle(long long v) : value(static_cast<std::uint32_t>(v)) {}

    // A more specific handle widens implicitly (HBITMAP -> HGDIOBJ).
    template <class Other, std::enable_if_t<std::is_base_of_v<Tag, Other> && !std::is_same_v<Tag, Other>, int> = 0>
    constexpr Handle(Handle<Other> other) : value(other.value) {}

    // A generic handle narrows only when asked (HGDIOBJ -> HBITMAP).
    template <class Other, std::enable_if_t<std::is_base_of_v<Other, Tag> && !std::is_same_v<Tag, Other>, int> = 0>
    constexpr explicit Handle(Handle<Other> other) : value(other.value) {}

    constexpr explicit operator bool() const { return value != 0; }

    friend constexpr bool operator==(Handle a, Handle b) { return a.value == b.value; }
    friend constexpr bool operator!=(Handle a, Handle b) { return a.value != b.value; }
    friend constexpr bool operator==(Handle a, std::nullptr_t) { return a.value == 0; }
    friend constexpr bool operator!=(Handle a, std::nullptr_t) { return a.value != 0; }
    friend constexpr bool operator==(std::nullptr_t, Handle a) { return a.value == 0; }
    friend constexpr bool operator!=(std::nullptr_t, Handle a) { return a.value != 0; }
    friend constexpr bool operator<(Handle a, Handle b) { return a.value < b.value; }
};

namespace tag {
struct Kernel {}; // HANDLE: threads, events, processes
struct Module {}; // HINSTANCE, HMODULE
struct Key {};    // HKEY
struct Window {}; // HWND
struct Dc {};     // HDC
struct GdiObj {}; // HGDIOBJ
struct Bitmap : GdiObj {};
struct Brush : GdiObj {};
struct Pen : GdiObj {};
struct Font : GdiObj {};
struct Rgn : GdiObj {};
struct Palette : GdiObj {};
struct Icon {};
struct Cursor {};
struct Menu {};
struct Rsrc {};
struct Global {};
} // namespace tag

} // namespace ce

static_assert(sizeof(ce::Handle<ce::tag::Dc>) == 4, "handles are 32-bit words");
static_assert(std::is_trivially_copyable_v<ce::Handle<ce::tag::Dc>>, "handles are plain data");

template <class Tag>
struct std::hash<ce::Handle<Tag>> {
    std::size_t operator()(ce::Handle<Tag> h) const noexcept { return h.value; }
};
