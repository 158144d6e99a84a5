// A careful host's check of the rows' persistence: each row's settings
// saved, a fresh instance restored from that stream alone, and the two
// paints compared pixel for pixel.
#include "host/home/home_screen.h"

#include "host/home/home_screen_parts.h"
#include "host/home/row_cache.h"

namespace home {

namespace {

// Differing pixels in red, equal ones as a faded copy of the row's.
void PaintDifference(const Surface& row, const Surface& restored, Surface* into) {
    // The three surfaces are walked as one flat run of pixels, so `restored` and `into` must have
    // the size of `row`.
    for (long p = 0; p < static_cast<long>(row.width()) * row.height(); ++p) {
        // The top byte of a pixel carries no colour and is masked off, as in the count made by
        // CheckPersistence. Both must treat it alike, or the picture and the number would
        // disagree.
        DWORD a = row.pixels()[p] & 0xFFFFFF, b = restored.pixels()[p] & 0xFFFFFF;
        if (a != b) {
            into->pixels()[p] = 0xFF0000;
            continue;
        }
        DWORD faded = 0;
        // A quarter of each channel on top of 0xC0 keeps the copy between 0xC0 and 0xFF: 0x80
        // becomes 0xE0. No faded pixel can therefore be taken for the pure red of a difference.
        for (int shift = 0; shift < 24; shift += 8) faded |= ((a >> shift & 0xFF) / 4 + 0xC0) << shift;
        into->pixels()[p] = faded;
    }
}

} // namespace

// One mismatch or one failed creation turns the answer into ExitDifference for good, but the loop
// goes on, so a single run reports on every row that has a plug-in.
int HomeScreen::CheckPersistence() {
    int status = ExitDone;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (!row.plugin) continue;
        std::string name = RowName(i);
        std::vector<BYTE> saved;
        // The result of the save is traced and does not set the status; the comparison of the
        // paints decides.
        HRESULT hr = SaveRow(row.plugin, &saved);
        trace_.Add("call",
                   "IPersistStream::Save on " + name + " -> " + HResultText(hr) + ", " + std::to_string(saved.size()) +
                       " bytes",
                   {Number("row", static_cast<long long>(i + 1)), Text("call", "IPersistStream::Save"),
                    Text("result", HResultText(hr))});
        IRowPlugin* copy = nullptr;
        hr = CoCreateInstance(row.entry->clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IRowPlugin,
                              reinterpret_cast<void**>(&copy));
        if (FAILED(hr) || !copy) {
            trace_.Warn(name + ": a second instance cannot be created (" + HResultText(hr) + ")");
            status = ExitDifference;
            continue;
        }
        // The copy gets a site of its own under the same row index, set before the load so that it
        // has a host while it restores itself.
        RowSite* site = new RowSite(window_, hostThread_, static_cast<int>(i));
        copy->SetSite(static_cast<IRowHost*>(site));
        // The restore itself happens inside this trace call, as LoadRow is one of its arguments.
        // Taking the trace out would leave the copy unrestored.
        trace_.Add("call", "IPersistStream::Load(" + std::to_string(saved.size()) + " bytes) on a fresh copy of " +
                               name + " -> " + HResultText(LoadRow(copy, saved)));

        for (int selected = 0; selected < 2; ++selected) {
            // New surfaces for each state keep the first pass out of the second. Both start from
            // the same background, so pixels that neither instance paints compare as equal.
            Surface original(screen_->width(), row.height), restored(screen_->width(), row.height);
            COLORREF background = colours_.Get(layout_.backgroundColor(), kDefaultBackground);
            RECT bounds = {0, 0, screen_->width(), row.height};
            original.Fill(bounds, background);
            restored.Fill(bounds, background);
            HostEvent event = {};
            event.Kind = HostEventPaint;
            event.Selected = selected;
            event.Bounds = bounds;
            event.Dc = original.dc();
            row.plugin->HandleEvent(&event);
            // Only the target changes between the two calls; bounds and selection are the ones the
            // row was given.
            event.Dc = restored.dc();
            copy->HandleEvent(&event);
            long differing = 0;
            for (long p = 0; p < static_cast<long>(screen_->width()) * row.height; ++p)
                if ((original.pixels()[p] & 0xFFFFFF) != (restored.pixels()[p] & 0xFFFFFF)) ++differing;
            std::string state = selected ? "selected" : "not selected";
            if (differing == 0) {
                trace_.Add("persistence", name + ", " + state + ": the restored copy paints the same pixels",
                           {Number("row", static_cast<long long>(i + 1)), Number("selected", selected),
                            Number("differing", 0)});
                continue;
            }
            status = ExitDifference;
            // Names count rows from 1: index 0, selected, gives "persistence-row1-selected-row"
            // and its two companions.
            std::string stem = "persistence-row" + std::to_string(i + 1) + (selected ? "-selected" : "-unselected");
            Surface difference(screen_->width(), row.height);
            std::string first, second, third, error;
            if (difference.ok()) PaintDifference(original, restored, &difference);
            // The chain stops at the first failure, so pictures after it are not attempted and
            // their names stay empty in the trace below, which is written all the same.
            if (!sink_.Picture(original, stem + "-row", &first, &error) ||
                !sink_.Picture(restored, stem + "-restored", &second, &error) || !difference.ok() ||
                !sink_.Picture(difference, stem + "-difference", &third, &error))
                trace_.Warn(difference.ok() ? error : "cannot make the picture of the difference");
            // The likely reason when the row was never restored: its font and
            // icon are made by Load alone.
            std::string reason =
                row.restored ? "" : " (a row made from the layout has no font or icon until it is restored)";
            trace_.Add("persistence",
                       name + ", " + state + ": the restored copy paints " + std::to_string(differing) + " of " +
                           std::to_string(screen_->width() * row.height) + " pixels differently" + reason +
                           "; the row: " + first + ", the restored copy: " + second + ", the difference: " + third,
                       {Number("row", static_cast<long long>(i + 1)), Number("selected", selected),
                        Number("differing", differing), Text("row_picture", first), Text("restored_picture", second),
                        Text("difference_picture", third), Text("restored", row.restored ? "yes" : "no")});
        }
        // The copy lets go of its site while both objects still exist; then the references taken
        // in this pass are dropped.
        copy->SetSite(nullptr);
        copy->Release();
        site->Release();
    }
    return status;
}

} // namespace home
