// PlayerRowPlugin: the COM object of one row. Its main face is IRowPlugin
// (with IObjectWithSite and IUnknown), its persistence face IPersistStream;
// both share one reference count.
#pragma once

#include "contract/host_contract.h"
#include "plugin/row_settings.h"

#include <atomic>

class ResetShare;

// Which glyph the row shows beside its label.
enum IndicatorState : LONG {
    IndicatorNone = 0,
    IndicatorPlayPause = 1,
    IndicatorNext = 2,
    IndicatorPrevious = 3,
};

class PlayerRowPlugin : public IRowPlugin, public IPersistStream {
public:
    // Only the class factory makes rows; each one counts in moduleLockCount.
    PlayerRowPlugin();

    // IUnknown, for both faces
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IObjectWithSite
    STDMETHODIMP SetSite(IUnknown* site) override;
    STDMETHODIMP GetSite(REFIID iid, void** out) override;

    // IRowPlugin
    STDMETHODIMP InitFromLayout(HROW row, IXMLDOMNode* layoutNode, IXMLDOMNode* rowNode) override;
    STDMETHODIMP GetRowHeight(LONG* height) override;
    STDMETHODIMP GetSelectable(LONG* selectable) override;
    STDMETHODIMP HandleEvent(HostEvent* event) override;

    // Run by the Release that drops the last reference.
    virtual ~PlayerRowPlugin();

    // IPersist, IPersistStream
    STDMETHODIMP GetClassID(CLSID* out) override;
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(IStream* stream) override;
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;

    // Colours: resolves the stored colour names through the current scheme.
    int RefreshColors();

    // Layout (plugin/layout.cpp): one attribute of a node's map. Each answers
    // false, leaving its output alone, when the attribute is absent or its
    // value does not convert. The text is a new BSTR, the caller's to free.
    static bool GetAttributeText(IXMLDOMNamedNodeMap* attributes, const WCHAR* name, BSTR* text);
    static bool GetAttributeInt(IXMLDOMNamedNodeMap* attributes, const WCHAR* name, LONG* value);

    // Indicator timer (row/indicator_timer.cpp). A reset thread sleeps for
    // the indicator's time, clears it and asks for a repaint; it holds the
    // row's ResetShare and a reference on the module, never the row.
    static DWORD WINAPI IndicatorResetThread(LPVOID parameter);
    void StartIndicatorReset();

    // Painting (row/row_painter.cpp): the whole row into the host's device
    // context, through an off-screen buffer. Always answers 0.
    int PaintRow(BOOL selected, HDC dc, const RECT* rect);

    // Indicator glyphs (row/indicator_glyphs.cpp): filled polygons in one
    // colour, from the rectangle's left edge, scaled to its height.
    static void DrawPlayPauseGlyph(HDC dc, const RECT* rect, COLORREF colour);
    static void DrawNextGlyph(HDC dc, const RECT* rect, COLORREF colour);
    static void DrawPreviousGlyph(HDC dc, const RECT* rect, COLORREF colour);

    LONG RefCount; // changed only through InterlockedIncrement and InterlockedDecrement
    // From the site; null without one. Written only under the lock of
    // Resets (by SetSite and the destructor), where reset threads read it.
    IRowHost* Host;
    // Shared with the reset threads; null only when it could not be made,
    // and then the class factory hands the row out to nobody.
    ResetShare* Resets;
    RowSettings Settings;
    // As InitFromLayout received it; read by reset threads.
    std::atomic<HROW> RowHandle;
    // Written whole by the host's thread and by indicator reset threads.
    std::atomic<IndicatorState> Indicator;

private:
    // Asks the host to repaint the row, from the host's thread.
    void RequestRepaint();
};

static_assert(sizeof(std::atomic<IndicatorState>) == 4 && std::atomic<IndicatorState>::is_always_lock_free,
              "the indicator is one lock-free 32-bit word");
static_assert(sizeof(std::atomic<HROW>) == 4 && std::atomic<HROW>::is_always_lock_free,
              "the row handle is one lock-free 32-bit word");
