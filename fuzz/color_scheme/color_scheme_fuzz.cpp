// A colour-scheme file of any bytes, named in the registry as the current
// scheme, through a row's layout initialisation, a scheme change and a paint
// into a real DC. The first byte chooses how the file is named: even, as a
// colour-scheme file ("ColorScheme"), odd, as a home-screen file ("Scheme");
// the file is the rest.
#include <windows.h>
#include <msxml2.h>
#include <ole2.h>

#include <ceplatform/gdi.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "plugin/player_row_plugin.h"
#include "scheme/xml_document.h"
#include "server/module_state.h"
#include "support/canvas.h"

namespace {

// The layout is the same for every input; what varies is the scheme file and the registry value
// that names it. Its colours are given by name, not by value.
const char16_t kLayout[] =
    u"<home><background><format fgcolor=\"COLOR_HOMEBACKGROUNDTEXT\" bgcolor=\"COLOR_HOMEHIGHLIGHT\"/></background>"
    u"<row font-face=\"DejaVu Sans\" font-size=\"-12\" font-weight=\"700\" fgcolor=\"COLOR_HOMETEXT\""
    u" b-border-color=\"COLOR_HOMERULE\" padding-left=\"4\">"
    u"<format fgcolor=\"COLOR_HOMEHIGHLIGHTTEXT\" bgcolor=\"COLOR_HOMEHIGHLIGHT\"/></row></home>";

// The byte count takes in the terminator: 15 units of text are stored as (15 + 1) * 2 = 32 bytes.
void SetHomeText(const char16_t* value, const std::u16string& text) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Home", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

// Answers null when nothing matches. A node that is found carries a reference that passes to the
// caller.
IXMLDOMNode* Select(XmlDocument& xml, const char16_t* path) {
    BSTR query = SysAllocString(path);
    IXMLDOMNode* node = nullptr;
    xml.document->selectSingleNode(query, &node);
    SysFreeString(query);
    return node;
}

// Built once and never freed, so its objects are outside the per-input GDI count. Member
// initialisers run before the constructor's body, so the document is made with new only after COM
// has started.
struct World {
    int fd = memfd_create("scheme-input", MFD_CLOEXEC);
    std::u16string path;
    XmlDocument* layout = nullptr;
    IXMLDOMNode* home = nullptr;
    IXMLDOMNode* row = nullptr;
    Canvas screen{176, 20};

    World() {
        if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) || fd < 0) std::abort();
        moduleInstance = GetModuleHandleW(nullptr);
        const std::string name = "/proc/self/fd/" + std::to_string(fd);
        path.assign(name.begin(), name.end());
        layout = new XmlDocument;
        WideString text(kLayout);
        if (layout->LoadText(text, 0) != 1) std::abort();
        home = Select(*layout, u"home");
        row = Select(*layout, u"home/row");
        if (!home || !row) std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* const world = new World;
    if (size == 0) return 0;
    const bool homeScreenFile = data[0] & 1;
    ++data, --size;
    // Emptying the file first matters: after a 100-byte input, a 10-byte one would otherwise keep
    // 90 old bytes at its end.
    if (ftruncate(world->fd, 0) != 0 || pwrite(world->fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    // Both values are written each time, so that an earlier input's choice does not carry over.
    SetHomeText(u"ColorScheme", homeScreenFile ? u"" : world->path);
    SetHomeText(u"Scheme", homeScreenFile ? world->path : u"");
    const DWORD objects = CeGdiObjectCount();

    PlayerRowPlugin* row = new PlayerRowPlugin;
    // Initialisation must answer S_OK whatever the scheme file holds.
    if (row->InitFromLayout(1, world->home, world->row) != S_OK) std::abort();
    HostEvent event = {};
    event.Kind = HostEventSchemeChanged;
    row->HandleEvent(&event);
    event.Kind = HostEventPaint;
    event.Dc = world->screen.Dc();
    event.Selected = TRUE;
    // The same size as the canvas.
    event.Bounds = {0, 0, 176, 20};
    row->HandleEvent(&event);
    // The row's reference has to go before the count is compared, or GDI objects it still held
    // would look like a leak.
    row->Release();
    if (CeGdiObjectCount() != objects) std::abort();
    return 0;
}
