// The handle table, the lock and the stock objects.
#include "gdi/objects.h"

#include "core/errors.h"

#include <array>
#include <cstring>

namespace ce::gdi {

namespace {

// An index fits 16 bits and index 0 is reserved, so at most 65535 objects exist at once. AddObject
// still grows the table at size 0xFFFF, which hands out index 0xFFFF, and fails once the size is
// 0x10000.
constexpr std::size_t kMaxObjects = 0xFFFF; // handle indices are 16 bits

// The generation outlives the object: an emptied slot keeps it, and the next object placed there
// gets the next one, so handles to the previous object stop matching.
struct Slot {
    std::unique_ptr<Object> object;
    std::uint16_t generation = 0;
};

// Made before any code runs and never destroyed: other threads may still
// draw while the process ends.
constinit StateLock theLock;

// Reached through TheState by functions that take no lock themselves; only Guard and TryGuard
// lock. Slots own their objects through pointers, so an Object keeps its address when the vector
// grows, while a reference to a Slot does not survive that.
struct State {
    std::vector<Slot> slots = std::vector<Slot>(1); // index 0 is never used
    std::vector<std::uint32_t> freeSlots;
    DWORD liveObjects = 0;
    DWORD liveDcs = 0;
    std::array<Object*, DEFAULT_GUI_FONT + 1> stock{};
    Bitmap* defaultBitmap = nullptr;
    bool stockMade = false;
};

// Never destroyed: other threads may still draw while the process ends.
State& TheState() {
    static State* state = new State;
    return *state;
}

std::uint32_t Index(std::uint32_t handle) { return handle & 0xFFFF; }

std::unique_ptr<Pen> StockPen(int style, COLORREF color) {
    auto pen = std::make_unique<Pen>();
    pen->log = {static_cast<UINT>(style), {style == PS_NULL ? 0 : 1, 0}, color};
    return pen;
}

std::unique_ptr<Brush> StockBrush(UINT style, COLORREF color) {
    auto brush = std::make_unique<Brush>();
    brush->log = {style, color, 0};
    return brush;
}

// The name is widened one char at a time, so it must be plain ASCII. At most LF_FACESIZE - 1
// characters are written, leaving the last element for the terminator. A positive height is that
// of the cell, a negative one that of the characters.
std::unique_ptr<Font> StockFont(LONG height, LONG width, LONG weight, BYTE pitchAndFamily, const char* face) {
    auto font = std::make_unique<Font>();
    font->log.lfHeight = height;
    font->log.lfWidth = width;
    font->log.lfWeight = weight;
    font->log.lfPitchAndFamily = pitchAndFamily;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) font->log.lfFaceName[i] = static_cast<WCHAR>(face[i]);
    return font;
}

// The stock fonts keep the device's logical face names; the font mapper
// resolves them (fonts.cpp). The system font is a bold sans face 16 pixels
// high with an average character width of 7.
void MakeStock(State& s) {
    // Set before anything is made, so that a call to Ready from the steps below would not start a
    // second round.
    s.stockMade = true;
    auto add = [&](int index, std::unique_ptr<Object> o) {
        // Must be set before AddObject, which leaves stock objects out of liveObjects;
        // DestroyObject relies on the same mark to ignore them.
        o->stock = true;
        Object* raw = o.get();
        AddObject(std::move(o));
        s.stock[static_cast<std::size_t>(index)] = raw;
    };
    add(WHITE_BRUSH, StockBrush(BS_SOLID, RGB(255, 255, 255)));
    add(LTGRAY_BRUSH, StockBrush(BS_SOLID, RGB(192, 192, 192)));
    add(GRAY_BRUSH, StockBrush(BS_SOLID, RGB(128, 128, 128)));
    add(DKGRAY_BRUSH, StockBrush(BS_SOLID, RGB(64, 64, 64)));
    add(BLACK_BRUSH, StockBrush(BS_SOLID, RGB(0, 0, 0)));
    add(NULL_BRUSH, StockBrush(BS_NULL, 0));
    add(WHITE_PEN, StockPen(PS_SOLID, RGB(255, 255, 255)));
    add(BLACK_PEN, StockPen(PS_SOLID, RGB(0, 0, 0)));
    add(NULL_PEN, StockPen(PS_NULL, 0));
    add(OEM_FIXED_FONT, StockFont(16, 0, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New"));
    add(ANSI_FIXED_FONT, StockFont(16, 0, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New"));
    add(ANSI_VAR_FONT, StockFont(12, 0, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
    add(SYSTEM_FONT, StockFont(16, 7, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
    add(DEVICE_DEFAULT_FONT, StockFont(16, 7, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
    add(SYSTEM_FIXED_FONT, StockFont(16, 0, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New"));
    add(DEFAULT_GUI_FONT, StockFont(-11, 0, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg"));
    auto bitmap = MakeBitmap(1, 1, true);
    bitmap->stock = true;
    // Kept outside the stock array, so Stock cannot return it; DefaultBitmap is the way to it.
    s.defaultBitmap = bitmap.get();
    AddObject(std::move(bitmap));
}

State& Ready() {
    State& s = TheState();
    if (!s.stockMade) MakeStock(s);
    return s;
}

} // namespace

// The lock is taken before Ready, so two threads cannot both find the stock objects unmade. The
// caller holds the lock for as long as it keeps the returned value.
std::unique_lock<StateLock> Guard() {
    std::unique_lock<StateLock> lock(theLock);
    Ready();
    return lock;
}

// The result may not own the lock, so the caller has to test it. Unlike Guard, this does not make
// the stock objects.
std::unique_lock<StateLock> TryGuard() { return std::unique_lock<StateLock>(theLock, std::try_to_lock); }

// Takes ownership in either case: when the table is full the object is destroyed on return and the
// answer is 0. The object must not be null, and its kind and stock mark must be final, since the
// counters are chosen by them here.
std::uint32_t AddObject(std::unique_ptr<Object> object) {
    State& s = TheState();
    std::uint32_t index;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else if (s.slots.size() <= kMaxObjects) {
        index = static_cast<std::uint32_t>(s.slots.size());
        s.slots.emplace_back();
    } else {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    Slot& slot = s.slots[index];
    // Generations run 1 .. 0x7FFF, so that no handle is 0 or HGDI_ERROR.
    slot.generation = static_cast<std::uint16_t>(slot.generation % 0x7FFF + 1);
    // The first object in slot 5 gets 0x00010005, the next one there 0x00020005. After generation
    // 0x7FFF the count returns to 1.
    object->handle = (std::uint32_t(slot.generation) << 16) | index;
    if (object->kind == Kind::Dc)
        ++s.liveDcs;
    else if (!object->stock)
        ++s.liveObjects;
    slot.object = std::move(object);
    return slot.object->handle;
}

Object* FindObject(std::uint32_t handle) {
    State& s = TheState();
    std::uint32_t index = Index(handle);
    if (index == 0 || index >= s.slots.size()) return nullptr;
    Object* o = s.slots[index].object.get();
    // Comparing the whole handle, not just the index, rejects a stale one: 0x00010005 finds
    // nothing once slot 5 holds 0x00020005.
    return o && o->handle == handle ? o : nullptr;
}

Dc* FindDc(HDC hdc) { return Find<Dc>(hdc.value, Kind::Dc); }

Dc* DcOrFail(HDC hdc) {
    Dc* dc = FindDc(hdc);
    if (!dc) SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

// Does not look at the selection count, so an object still held must go through deletePending and
// Release instead.
void DestroyObject(Object* object) {
    State& s = TheState();
    if (object->stock) return;
    if (object->kind == Kind::Dc)
        --s.liveDcs;
    else
        --s.liveObjects;
    // Read before the reset, because the handle is stored in the object being destroyed.
    std::uint32_t index = Index(object->handle);
    s.slots[index].object.reset();
    s.freeSlots.push_back(index);
}

void Hold(Object* object) { ++object->selections; }

// The object may be gone when this returns. Each call must match an earlier Hold, or the count
// passes zero and a pending deletion is missed.
void Release(Object* object) {
    if (--object->selections == 0 && object->deletePending) DestroyObject(object);
}

Object* Stock(int index) {
    State& s = Ready();
    // An index within range that MakeStock did not fill, such as 9, also answers null.
    if (index < 0 || index >= static_cast<int>(s.stock.size())) return nullptr;
    return s.stock[static_cast<std::size_t>(index)];
}

Bitmap* DefaultBitmap() { return Ready().defaultBitmap; }

// Counts neither DCs nor stock objects.
DWORD LiveObjectCount() { return TheState().liveObjects; }
DWORD LiveDcCount() { return TheState().liveDcs; }

} // namespace ce::gdi
