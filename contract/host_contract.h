// What the home screen and a row plug-in know of each other: the interface
// that the plug-in offers, the one that the host offers back, and the record
// that carries every event of a row.
#pragma once

#include "contract/ce_compat.h"

#include <cstddef>

// The host's handle of one row: a 32-bit word that only the host reads.
typedef DWORD HROW;

// The kinds of HostEvent.
enum HostEventKind : DWORD {
    HostEventKey = 0,
    HostEventAction = 1,
    HostEventPaint = 2,
    HostEventSchemeChanged = 3,
};

// The virtual-key codes of HostEventKey that a row acts on: the phone's Left
// and Right keys. A row ignores every other code.
inline constexpr WORD HostKeyLeft = VK_LEFT;
inline constexpr WORD HostKeyRight = VK_RIGHT;

// One event of a row, owned by the host and valid during HandleEvent only.
struct HostEvent {
    DWORD Kind;
    union {
        WORD KeyCode; // HostEventKey: the virtual-key code
        HDC Dc;       // HostEventPaint: where to paint the row
    };
    BOOL Selected; // HostEventPaint: nonzero when the row is the selected one
    RECT Bounds;   // HostEventPaint: the row within Dc
};

static_assert(offsetof(HostEvent, Kind) == 0, "kind at 0");
static_assert(offsetof(HostEvent, KeyCode) == 4 && sizeof(WORD) == 2, "16-bit key code at 4");
static_assert(offsetof(HostEvent, Dc) == 4 && sizeof(HDC) == 4, "32-bit device context at 4");
static_assert(offsetof(HostEvent, Selected) == 8 && sizeof(BOOL) == 4, "32-bit selected flag at 8");
static_assert(offsetof(HostEvent, Bounds) == 12 && sizeof(RECT) == 16, "rectangle at 12");
static_assert(sizeof(HostEvent) == 28, "the record is 28 bytes");

// {FF328DC0-22F5-4AC1-A103-19B389C633FA}
inline constexpr IID IID_IRowHost = {0xFF328DC0, 0x22F5, 0x4AC1, {0xA1, 0x03, 0x19, 0xB3, 0x89, 0xC6, 0x33, 0xFA}};

// What a row passes with every repaint request; the host interprets it.
inline constexpr LONG RowRepaintValue = 2;

// Offered by the host through the site.
struct IRowHost : public IUnknown {
    // Asks the host to repaint the row; `value` is the host's to interpret.
    virtual HRESULT STDMETHODCALLTYPE InvalidateRow(HROW row, LONG value) = 0;
};

// {7F0C58E9-4F30-47BB-9693-D778E999C433}
inline constexpr IID IID_IRowPlugin = {0x7F0C58E9, 0x4F30, 0x47BB, {0x96, 0x93, 0xD7, 0x78, 0xE9, 0x99, 0xC4, 0x33}};

// Offered by the plug-in: one object per row.
struct IRowPlugin : public IObjectWithSite {
    virtual HRESULT STDMETHODCALLTYPE InitFromLayout(HROW row, IXMLDOMNode* layoutNode, IXMLDOMNode* rowNode) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRowHeight(LONG* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelectable(LONG* selectable) = 0;
    virtual HRESULT STDMETHODCALLTYPE HandleEvent(HostEvent* event) = 0;
};
