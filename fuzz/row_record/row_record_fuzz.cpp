// A row restored from a record of any bytes, then painted selected and not,
// with each indicator, into a small DIB section. The bytes after the record
// choose the paint rectangle.
#include <windows.h>
#include <ole2.h>

#include <ceplatform/gdi.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "plugin/player_row_plugin.h"
#include "server/module_state.h"
#include "support/canvas.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 24;

IStream* StreamOf(const uint8_t* data, size_t size) {
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) std::abort();
    stream->Write(data, static_cast<ULONG>(size), nullptr);
    LARGE_INTEGER start = {};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Canvas* const surface = [] {
        moduleInstance = GetModuleHandleW(nullptr); // the icon is in this program's resources
        return new Canvas(kWidth, kHeight);
    }();
    const size_t record = size < sizeof(RowSettings) ? size : sizeof(RowSettings);
    FuzzedDataProvider rest(data + record, size - record);
    const DWORD objects = CeGdiObjectCount();

    PlayerRowPlugin* row = new PlayerRowPlugin;
    IStream* stream = StreamOf(data, record);
    if (SUCCEEDED(row->Load(stream))) {
        RECT rect = {rest.ConsumeIntegralInRange(-40, 80), rest.ConsumeIntegralInRange(-40, 40),
                     rest.ConsumeIntegralInRange(-40, 120), rest.ConsumeIntegralInRange(-40, 60)};
        for (LONG indicator = IndicatorNone; indicator <= IndicatorPrevious; ++indicator) {
            row->Indicator = static_cast<IndicatorState>(indicator);
            row->PaintRow(indicator & 1, surface->Dc(), &rect);
        }
    }
    stream->Release();
    row->Release();
    if (CeGdiObjectCount() != objects) std::abort(); // the row's font and icon went with it
    return 0;
}
