// A person's request in the interactive window: the layout and the schemes
// read again from their files, and the rows made anew.
#include "host/home/home_screen.h"

#include "host/home/home_screen_parts.h"
#include "host/home/row_cache.h"

namespace home {

void HomeScreen::Reload() {
    DWORD at = trace_.Add("reload", "the layout " + options_.layout + " and the schemes read again");
    {
        std::string error;
        Layout fresh;
        if (!fresh.Load(options_.layout, &error)) {
            trace_.Warn("reload: " + error + "; the rows stay as they are");
            return;
        }
        ReleaseRows();
        rows_.clear();
        selected_ = -1;
        layout_.Swap(fresh);
    } // the old layout let go here, after the rows made from it
    trace_.Add("layout", options_.layout + ": " + std::to_string(layout_.rows().size()) + " rows",
               {Text("file", options_.layout), Number("rows", static_cast<long long>(layout_.rows().size()))});
    ReadSchemes();
    UseScheme(scheme_);
    reloading_ = true;
    CreateRows();
    reloading_ = false;
    // Each row restored from its own settings, as the next boot would: its
    // font and icon are made by Load.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (!row.plugin) continue;
        std::vector<BYTE> saved;
        HRESULT hr = SaveRow(row.plugin, &saved);
        if (SUCCEEDED(hr)) {
            hr = LoadRow(row.plugin, saved);
            row.restored = SUCCEEDED(hr);
        }
        trace_.Add("call",
                   "IPersistStream::Save and Load(" + std::to_string(saved.size()) + " bytes) on " + RowName(i) +
                       " -> " + HResultText(hr),
                   {Number("row", static_cast<long long>(i + 1)), Text("call", "IPersistStream::Load"),
                    Text("result", HResultText(hr))});
    }
    for (std::size_t i = 0; i < rows_.size() && selected_ < 0; ++i)
        if (rows_[i].selectable) selected_ = static_cast<int>(i);
    shownClock_.clear();
    softKeysShown_ = false;
    Paint("reload", at);
}

} // namespace home
