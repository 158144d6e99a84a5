// One InitFromLayout of a fully described row against a scheme of 200
// colours, every colour the row asks for near the end of the list: the
// registry read, the parse of the scheme file and six lookups, each walking
// the list from its start. RefreshColors, four of those lookups, beside it.
#include <benchmark/benchmark.h>

#include <ceplatform/registry.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "plugin/player_row_plugin.h"
#include "scheme/xml_document.h"
#include "server/module_state.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/dom_select.h"
#include "support/scheme_text.h"
#include "support/wide_text.h"

namespace {

constexpr int kColours = 200;

std::string ColourName(int index) { return "COLOR_SCHEME_ENTRY_" + std::to_string(index); }

const std::string kLayout =
    "<home><background><format fgcolor=\"" + ColourName(kColours - 5) +
    "\"/></background>"
    "<row font-face=\"Liberation Sans\" font-size=\"-13\" font-weight=\"bold\" font-style=\"normal\" "
    "padding-left=\"4\" padding-top=\"2\" b-border-width=\"1\" b-border-color=\"" +
    ColourName(kColours - 4) + "\" fgcolor=\"" + ColourName(kColours - 1) + "\"><format fgcolor=\"" +
    ColourName(kColours - 2) + "\" bgcolor=\"" + ColourName(kColours - 3) + "\"/></row></home>";

// A private in-memory registry naming a 200-colour scheme file, the
// program's own resources, and the layout's nodes.
class Setting {
public:
    Setting() {
        setenv("CE_REGISTRY_PATH", ":memory:", 1);
        CeRegistryReopen();
        moduleInstance = GetModuleHandleW(nullptr);

        qtp::test::SchemeColors colours;
        for (int i = 0; i < kColours; ++i) {
            char value[8];
            std::snprintf(value, sizeof value, "#%06X", (i * 0x010305) & 0xFFFFFF);
            colours.emplace_back(ColourName(i), value);
        }
        const std::string path = dir_.path() + "/scheme.xml";
        std::ofstream(path, std::ios::binary) << qtp::test::SchemeText("colorscheme", colours);
        const std::u16string wide = qtp::test::Wide(path);
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Home", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        RegSetValueExW(key, u"ColorScheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                       static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);

        WideString text(qtp::test::Wide(kLayout).c_str());
        layout_.LoadText(text, 0);
        layoutNode = qtp::test::SelectFirst(layout_.document, u"home");
        rowNode = qtp::test::SelectFirst(layout_.document, u"home/row");
    }
    ~Setting() {
        if (rowNode) rowNode->Release();
        if (layoutNode) layoutNode->Release();
    }

    IXMLDOMNode* layoutNode = nullptr;
    IXMLDOMNode* rowNode = nullptr;

private:
    qtp::test::TempDir dir_;
    XmlDocument layout_;
};

void InitFromLayoutOver200Colours(benchmark::State& state) {
    static const bool com = SUCCEEDED(CoInitialize(nullptr)); // the benchmark thread makes objects
    (void)com;
    Setting setting;
    PlayerRowPlugin* row = new PlayerRowPlugin;
    for (auto _ : state) benchmark::DoNotOptimize(row->InitFromLayout(1, setting.layoutNode, setting.rowNode));
    if (row->Settings.NormalTextColor == 0 || row->Settings.HighlightColor == 0)
        state.SkipWithError("the colours at the end of the scheme were not found");
    row->Release();
}
BENCHMARK(InitFromLayoutOver200Colours)->Unit(benchmark::kMicrosecond);

void RefreshColorsOver200Colours(benchmark::State& state) {
    static const bool com = SUCCEEDED(CoInitialize(nullptr)); // the benchmark thread makes objects
    (void)com;
    Setting setting;
    PlayerRowPlugin* row = new PlayerRowPlugin;
    row->InitFromLayout(1, setting.layoutNode, setting.rowNode);
    for (auto _ : state) benchmark::DoNotOptimize(row->RefreshColors());
    row->Release();
}
BENCHMARK(RefreshColorsOver200Colours)->Unit(benchmark::kMicrosecond);

} // namespace
