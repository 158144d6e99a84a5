/*
 * Drives a simulated phone home screen: sets up the player mapping, the layout, the colour schemes
 * and the plug-in rows, then turns window messages into row events, repaints and trace entries.
 * Start must succeed before Run; it goes through the boots in turn, with saved row settings
 * passing from one to the next, and leaves the last boot's rows in place. Run passes the host's
 * messages to Handle, which shares the rows, the selection, the causes and the owed repaints with
 * its helpers. A key's cause travels with the event to the row, so that a repaint the row asks for
 * can be traced back to the key. The run ends once an end was asked for and no repaint is owed, or
 * at a quit message.
 */
#include "host/home/home_screen.h"

#include "contract/player_commands.h"
#include "host/common/text.h"
#include "host/home/home_screen_parts.h"
#include "host/home/layout_names.h"
#include "host/home/messages.h"
#include "host/home/row_cache.h"
#include "host/regsvr/module_registration.h"

#include <algorithm>
#include <string_view>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace home {

namespace {

const WCHAR kWindowClass[] = TEXT("QtpHomeScreen");
const WCHAR kWindowTitle[] = TEXT("Home");
const WCHAR kSchemeKey[] = TEXT("ControlPanel\\Home");
const WCHAR kColorSchemeValue[] = TEXT("ColorScheme");
const WCHAR kSchemeValue[] = TEXT("Scheme");

// A GUID in braces takes 38 characters and a terminator, so 40 are enough.
std::string Guid(const CLSID& clsid) {
    WCHAR text[40] = {};
    StringFromGUID2(clsid, text, 40);
    return Utf8(text);
}

std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string EventText(const HostEvent& event) {
    switch (event.Kind) {
    case HostEventKey:
        return event.KeyCode == HostKeyLeft    ? "key VK_LEFT"
               : event.KeyCode == HostKeyRight ? "key VK_RIGHT"
                                               : "key " + std::to_string(event.KeyCode);
    case HostEventAction: return "action";
    case HostEventPaint:
        return std::string("paint, ") + (event.Selected ? "selected" : "not selected") + ", " + RectText(event.Bounds);
    case HostEventSchemeChanged: return "scheme changed";
    }
    return "kind " + std::to_string(event.Kind);
}

// %g drops trailing zeros: 2.0 is written "2" and 0.5 is written "0.5".
std::string SpeedText(double speed) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", speed);
    return text;
}

// Run takes the posted messages from WM_APP upwards before they are dispatched, so the default
// handling is enough for what arrives here.
LRESULT CALLBACK HostWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// "next track=2/5 state=paused title=Low Tide": the value of `key`.
std::string PlayerField(const std::string& line, const std::string& key) {
    // The space in front keeps `key` from matching the tail of a longer word. In "next track=2/5
    // state=paused" the match for "track" is at 4, so the value starts at 4 + 5 + 2 = 11 and ends
    // before the space at 14: "2/5".
    std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 2;
    // A title may hold spaces, so it runs to the end of the line; it has to be the last field.
    std::size_t end = key == "title" ? std::string::npos : line.find(' ', at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

} // namespace

// The environment is read once, here. With QTP_HOME_REPAINT set to "full", Paint ignores its list
// of changed rows and draws them all. An unset variable is turned into an empty string first,
// because a string_view cannot be built from a null pointer.
HomeScreen::HomeScreen(const Options& options, const WorldFiles& files, Trace& trace, FrameSink& sink)
    : options_(options),
      files_(files),
      trace_(trace),
      sink_(sink),
      repaintAll_(std::string_view(std::getenv("QTP_HOME_REPAINT") ? std::getenv("QTP_HOME_REPAINT") : "") == "full") {}

// Returns without waiting for the key to be handled; false means that the message could not be
// queued. The scheme's index travels in lParam and counts just for KeyScheme.
bool HomeScreen::PostKey(HWND window, KeyKind kind, int scheme) {
    return PostMessageW(window, WM_HOME_KEY, kind, scheme) != FALSE;
}

// Rows are counted from 0 in the code and from 1 in the trace: index 0 is "row 1".
std::string HomeScreen::RowName(std::size_t index) const { return "row " + std::to_string(index + 1); }

// The index returned is the key's identity: SendToRow gives it to the row's site, and
// HandleInvalidation looks it up in causes_. Removing or reordering entries would make pending
// repaints name the wrong key.
LONG HomeScreen::NewCause(const std::string& name, DWORD at) {
    causes_.push_back({name, at});
    return static_cast<LONG>(causes_.size() - 1);
}

// The result of registering the class is not looked at: if the class is not there, creating the
// window fails, and that is what the caller is told.
bool HomeScreen::CreateWindowOfHost() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = HostWindowProcedure;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);
    // Visible, so that the home screen has the foreground, as on the phone.
    window_ = CreateWindowExW(0, kWindowClass, kWindowTitle, WS_VISIBLE, 0, 0, options_.device.screenWidth,
                              options_.device.screenHeight, NULL, NULL, NULL, nullptr);
    return window_ != nullptr;
}

// Returns ExitDone with the last boot's rows on show; otherwise the value is the status to exit
// with. The thread that calls this becomes the host thread, against which HandleInvalidation
// compares the callers of InvalidateRow, so Run belongs on the same thread.
int HomeScreen::Start(std::string* error) {
    hostThread_ = GetCurrentThreadId();
    comInitialised_ = SUCCEEDED(CoInitialize(nullptr));
    screen_.reset(new Surface(options_.device.screenWidth, options_.device.screenHeight));
    status_.reset(new Surface(options_.device.screenWidth, kStatusHeight));
    frame_.reset(new PhoneFrame(options_.device.screenWidth, options_.device.screenHeight));
    if (!screen_->ok() || !status_->ok() || !CreateWindowOfHost()) {
        *error = "cannot make the screen and the host's window (error " + std::to_string(GetLastError()) + ")";
        return ExitBadInput;
    }
    // A date that cannot be parsed counts as none given: the phone's clock then starts at the
    // local time.
    if (options_.date.empty() || !ParseCivilTime(options_.date, &clockStart_)) clockStart_ = LocalTimeNow();
    const RECT& rows = frame_->rows();
    trace_.Add("device",
               "Windows CE " + options_.deviceName + " " + options_.device.platform + ", screen " +
                   std::to_string(options_.device.screenWidth) + "x" + std::to_string(options_.device.screenHeight) +
                   " (rows " + RectText(rows) + " between the status bar and the soft keys), " +
                   (options_.emulatedTime ? std::string("emulated time")
                                          : "clock at " + SpeedText(options_.speed) + " times real time") +
                   " from " + DateText(clockStart_) + " " + ClockText(clockStart_),
               {Text("version", options_.device.version), Text("platform", options_.device.platform),
                Number("width", options_.device.screenWidth), Number("height", options_.device.screenHeight),
                Number("rows_top", rows.top), Number("rows_bottom", rows.bottom)});

    // This has to come before any row is made, because CoCreateInstance finds the module's classes
    // through their registration.
    RegistrationOutcome registered = RegisterModule(options_.module, false);
    trace_.Add("register", registered.message,
               {Text("module", options_.module), Text("result", HResultText(registered.result)),
                Number("status", registered.status)});
    if (registered.status != RegistrationDone) {
        *error = registered.message;
        return registered.status;
    }
    if (!SetUpPlayer(error)) return ExitBadInput;
    std::string unseen;
    // Failing to observe the module's outgoing calls does not stop the run; the reason goes into
    // the trace.
    if (!moduleCalls_.Observe(options_.module, &unseen)) trace_.Add("outgoing", unseen);
    if (!layout_.Load(options_.layout, error)) return ExitBadInput;
    trace_.Add("layout", options_.layout + ": " + std::to_string(layout_.rows().size()) + " rows",
               {Text("file", options_.layout), Number("rows", static_cast<long long>(layout_.rows().size()))});
    for (const std::string& missing : MissingFonts(layout_)) trace_.Warn(missing);
    // Every scheme given, before it is used (one that cannot be read is
    // named when it is put in force).
    ReadSchemes();
    // schemes_ and options_.schemes run in parallel: the same index means the same scheme in both.
    for (std::size_t i = 0; i < schemes_.size(); ++i) {
        const SchemeChoice& choice = options_.schemes[i];
        const SchemeColors& scheme = schemes_[i].colours;
        std::string path = std::filesystem::absolute(choice.file).string();
        if (!schemes_[i].loaded) continue;
        for (const std::string& item : scheme.badValues())
            trace_.Warn("scheme " + choice.name + " (" + path + "): " + item +
                        ": the value is not #RRGGBB, so the scheme has no such colour");
        for (const std::string& missing : MissingColours(layout_, scheme, choice.name, path)) trace_.Warn(missing);
    }
    trace_.StartClock();
    // The boots before the last: the rows made (or restored), shown, saved
    // and released, as a phone does across a restart.
    for (boot_ = 1; boot_ < options_.boots; ++boot_) {
        BootOnce();
        // The settings are saved while the plug-ins still exist. Clearing rows_ afterwards makes
        // CreateRows start from new Row objects, and a selection of -1 makes the next boot choose
        // its row afresh.
        SaveCache();
        ReleaseRows();
        rows_.clear();
        selected_ = -1;
        trace_.Add("boot", "boot " + std::to_string(boot_) + " ends: the rows' settings saved, the rows released",
                   {Number("boot", boot_)});
    }
    BootOnce();
    playerLog_.reset(new PlayerLog(files_.playerLog, window_));
    playerLog_->Start();
    return ExitDone;
}

// Forgetting what the bars show makes the first frame draw them anew. The first scheme is put in
// force before the rows are made, so they can find it in the registry from the start. At least one
// scheme must have been given, and ReadSchemes must have run.
void HomeScreen::BootOnce() {
    std::string what = boot_ == 1
                           ? "the rows from the settings cache if there is one, else from the layout"
                           : "the rows restored from the settings that boot " + std::to_string(boot_ - 1) + " saved";
    bool last = boot_ == options_.boots;
    DWORD at = trace_.Add("boot",
                          "boot " + std::to_string(boot_) + " of " + std::to_string(options_.boots) + ": " + what +
                              (last && !options_.checkPersistence ? "; the keys go to this boot" : ""),
                          {Number("boot", boot_), Number("boots", options_.boots)});
    softKeysShown_ = false;
    shownClock_.clear();
    UseScheme(0);
    CreateRows();
    // The first selectable row wins, as its index ends the loop. If no row can be selected,
    // selected_ stays -1, and the left, right and action keys then do nothing.
    for (std::size_t i = 0; i < rows_.size() && selected_ < 0; ++i)
        if (rows_[i].selectable) selected_ = static_cast<int>(i);
    Paint("start", at);
}

// The phone's clock is the start time moved on by the trace's time, so the status bar, the dates
// in text rows and the trace agree.
CivilTime HomeScreen::PhoneTime() const { return After(clockStart_, trace_.Now()); }

// Both paths are made absolute, so that the mapping does not depend on the current directory of
// whoever starts the player.
bool HomeScreen::SetUpPlayer(std::string* error) {
    std::string program = std::filesystem::absolute(options_.player).string();
    if (!MapPlayerShellNames(program, std::filesystem::absolute(files_.playerLog).string(), error)) {
        *error = "cannot map the player's shell names: " + *error;
        return false;
    }
    trace_.Add("shell", ":QTPLAYER and :QTPLAYER3 -> " + program + " (log " + files_.playerLog + ")",
               {Text("program", program), Text("log", files_.playerLog)});
    return true;
}

// All entries are replaced, so a reload keeps nothing of the old colours. A file that cannot be
// read is no failure here: its reason is kept in `why`, and UseScheme reports it when that scheme
// is chosen.
void HomeScreen::ReadSchemes() {
    schemes_.assign(options_.schemes.size(), ReadScheme());
    for (std::size_t i = 0; i < schemes_.size(); ++i)
        schemes_[i].loaded = schemes_[i].colours.Load(options_.schemes[i].file, &schemes_[i].why);
}

// Changes the host's own colours and the registry values, but does not tell the rows; HandleKey
// sends them the event. `index` must be valid. False means that the registry could not be written,
// and the host has the new colours even then. A scheme file that could not be read gives a warning
// and still returns true.
bool HomeScreen::UseScheme(std::size_t index) {
    scheme_ = index;
    const SchemeChoice& choice = options_.schemes[index];
    std::string path = std::filesystem::absolute(choice.file).string();
    const std::string& why = schemes_[index].why;
    bool loaded = schemes_[index].loaded;
    colours_ = schemes_[index].colours;
    // A home-screen file (<home><scheme>) is named by "Scheme", which the
    // row reads when "ColorScheme" holds no text; a colour-scheme file, and
    // a file that cannot be read, by "ColorScheme".
    bool homeFile = loaded && colours_.isHomeFile();
    WideText wide = Wide(path);
    WideText none;
    HKEY key = NULL;
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, kSchemeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // The size is in bytes and includes the terminator: a text of three characters takes (3 + 1) *
    // 2 = 8.
    auto set = [&key](const WCHAR* name, const WideText& text) {
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    };
    if (status == ERROR_SUCCESS) {
        // Both values are written at each change. If a path from the scheme before stayed in
        // "ColorScheme", the row would go on reading it and miss the home file named by "Scheme".
        status = set(kColorSchemeValue, homeFile ? none : wide);
        if (status == ERROR_SUCCESS) status = set(kSchemeValue, homeFile ? wide : none);
        RegCloseKey(key);
    }
    std::string value = std::string("HKEY_CURRENT_USER\\ControlPanel\\Home\\") + (homeFile ? "Scheme" : "ColorScheme");
    if (status != ERROR_SUCCESS) {
        trace_.Warn("cannot write " + value + " (error " + std::to_string(status) + ")");
        return false;
    }
    trace_.Add("scheme", choice.name + ": " + value + " = " + path,
               {Text("scheme", choice.name), Text("file", path), Text("value", homeFile ? "Scheme" : "ColorScheme")});
    if (!loaded) trace_.Warn("scheme " + choice.name + ": " + why + "; the rows keep the colours they have");
    return true;
}

// Decides where the rows' settings come from. --fresh counts for the first boot alone: with three
// boots, boot 1 takes the layout, while boots 2 and 3 read the cache. A reload leaves the cache
// unread, since Reload restores each row from its own settings afterwards.
void HomeScreen::CreateRows() {
    std::vector<CachedRow> cache;
    if (reloading_) {
        trace_.Add("cache", "reload: every row from the layout, then restored from its own settings");
    } else if (options_.fresh && boot_ == 1) {
        trace_.Add("cache", "--fresh: every row from the layout");
    } else {
        std::string why;
        switch (ReadRowCache(files_.cache, &cache, &why)) {
        case CacheRead::Absent: trace_.Add("cache", "no settings cache yet: every row from the layout"); break;
        case CacheRead::Loaded:
            trace_.Add("cache", files_.cache + ": " + std::to_string(cache.size()) + " rows saved",
                       {Text("file", files_.cache), Number("rows", static_cast<long long>(cache.size()))});
            break;
        case CacheRead::Ignored:
            trace_.Warn("the settings cache " + files_.cache + " is ignored: " + why + "; every row from the layout");
            break;
        }
    }
    // The vector gets its full size before the loop, so references to its rows stay valid while
    // they are filled. Each `entry` points into layout_, so the rows must be dropped before the
    // layout is replaced.
    rows_.resize(layout_.rows().size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        row.entry = &layout_.rows()[i];
        if (row.entry->kind == LayoutRow::Text) {
            row.height = row.entry->height;
            trace_.Add("row", RowName(i) + ": the host's text \"" + row.entry->text + "\"",
                       {Number("row", static_cast<long long>(i + 1)), Text("type", "text")});
        } else {
            CreatePluginRow(i, &row, cache);
        }
    }
}

// Makes one plug-in and brings it up in a fixed order: site, height and selectability, layout,
// saved settings. If it cannot be made, the row stays as an empty one, so that the rows after it
// keep their numbers and handles.
void HomeScreen::CreatePluginRow(std::size_t index, Row* row, const std::vector<CachedRow>& cache) {
    std::string name = RowName(index);
    std::vector<TraceField> where = {Number("row", static_cast<long long>(index + 1))};
    // The "call" field holds the name without its arguments: "InitFromLayout(handle 3, ...)" gives
    // "InitFromLayout", and a text without a parenthesis, such as "GetRowHeight", is taken whole.
    auto call = [&](const std::string& what, HRESULT hr, const std::string& more = "") {
        std::vector<TraceField> fields = where;
        fields.push_back(Text("call", what.substr(0, what.find('('))));
        fields.push_back(Text("result", HResultText(hr)));
        trace_.Add("call", what + " on " + name + " -> " + HResultText(hr) + more, fields);
    };
    HRESULT hr = CoCreateInstance(row->entry->clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IRowPlugin,
                                  reinterpret_cast<void**>(&row->plugin));
    call("CoCreateInstance(" + Guid(row->entry->clsid) + ", IRowPlugin)", hr);
    // Success with a null pointer counts as failure too. A null `plugin` is what the event loops
    // test before they send anything to a row.
    if (FAILED(hr) || !row->plugin) {
        row->plugin = nullptr;
        row->empty = true;
        row->selectable = false;
        trace_.Warn(layout_.Where(index) + ": the class " + row->entry->clsidText + " cannot be created (" +
                    HResultText(hr) + "); the row stays empty");
        return;
    }
    // SendToRow uses the site without a check, so a row that has a plug-in must have one as well.
    // The index given here tells which row an invalidation came from.
    row->site = new RowSite(window_, hostThread_, static_cast<int>(index));
    call("SetSite(the host's IRowHost)", row->plugin->SetSite(static_cast<IRowHost*>(row->site)));
    LONG height = 0, selectable = 0;
    hr = row->plugin->GetRowHeight(&height);
    call("GetRowHeight", hr, ", " + std::to_string(height));
    // A failed call or a height of zero or less leaves the row its default height.
    if (SUCCEEDED(hr) && height > 0) row->height = height;
    hr = row->plugin->GetSelectable(&selectable);
    call("GetSelectable", hr, ", " + std::to_string(selectable));
    row->selectable = SUCCEEDED(hr) && selectable != 0;

    // Every row is handed its layout nodes, which give it its handle (the
    // row relies on that order); a row with saved settings then restores
    // them over what the layout gave, its font and icon with them.
    HROW handle = static_cast<HROW>(index + 1);
    call("InitFromLayout(handle " + std::to_string(handle) + ", <home>, <plugin>)",
         row->plugin->InitFromLayout(handle, layout_.root(), row->entry->node));
    // Both the row's number, counted from 1, and its class must match. If the layout now has
    // another class in row 2, the settings saved for row 2 are passed over and the row keeps what
    // the layout gave it. The first match ends the search, even when its Load fails.
    for (const CachedRow& cached : cache) {
        if (cached.row != index + 1 || !IsEqualCLSID(cached.clsid, row->entry->clsid)) continue;
        hr = LoadRow(row->plugin, cached.bytes);
        call("IPersistStream::Load(" + std::to_string(cached.bytes.size()) + " bytes from the cache)", hr);
        row->restored = SUCCEEDED(hr);
        return;
    }
}

// done_ is tested before each wait, so a handler that sets it ends the loop without needing one
// more message. WM_QUIT and an error from GetMessageW end it too. Messages for other windows of
// this thread are dispatched as usual. A repaint still owed at the end makes the run a failed one.
int HomeScreen::Run() {
    MSG message;
    while (!done_ && GetMessageW(&message, NULL, 0, 0) > 0) {
        if (message.hwnd == window_ && message.message >= WM_APP)
            Handle(message);
        else
            DispatchMessageW(&message);
    }
    return owed_.empty() ? ExitDone : ExitRunFailed;
}

// An invalidation, a player line and a screenshot each arrive as a pointer to an object on the
// heap; this method owns it from then on and deletes it after use.
void HomeScreen::Handle(const MSG& message) {
    // A module's thread may have called out since the last look.
    moduleCalls_.Flush();
    switch (message.message) {
    case WM_HOME_KEY: HandleKey(static_cast<KeyKind>(message.wParam), static_cast<int>(message.lParam)); break;
    case WM_HOME_INVALIDATE: {
        Invalidation* call = reinterpret_cast<Invalidation*>(message.lParam);
        HandleInvalidation(*call);
        delete call;
        break;
    }
    case WM_HOME_PLAYER_LINE: {
        std::string* line = reinterpret_cast<std::string*>(message.lParam);
        HandlePlayerLine(*line);
        delete line;
        break;
    }
    // This asks for the end but does not force it: the loop goes on while repaints are owed, until
    // they arrive or WM_HOME_QUIT comes.
    case WM_HOME_END:
        ending_ = true;
        CheckEnd();
        break;
    case WM_HOME_QUIT:
        // After the script's end and its grace: a person who leaves the
        // window while a glyph shows owes nothing.
        if (!ending_) owed_.clear();
        for (const OwedRepaint& owed : owed_)
            trace_.Error(RowName(owed.row) + " owes the repaint that resets its indicator after " + owed.request +
                         " at " + std::to_string(owed.at) + " ms; it never came");
        done_ = true;
        break;
    case WM_HOME_SCREENSHOT: {
        Surface* shot = reinterpret_cast<Surface*>(message.lParam);
        std::string where, error;
        if (!shot->ok())
            trace_.Warn("cannot make the screenshot's picture");
        else if (sink_.Picture(*shot, "screenshot-" + std::to_string(trace_.Now()), &where, &error))
            trace_.Add("screenshot", where,
                       {Text("file", where), Number("width", shot->width()), Number("height", shot->height())});
        else
            trace_.Warn(error);
        delete shot;
        break;
    }
    case WM_HOME_RELOAD: Reload(); break;
    case WM_HOME_CLOCK:
        // A tick within the same shown minute or other unit of the clock's text makes no frame.
        if (ClockText(PhoneTime()) != shownClock_) Paint("clock", trace_.Now());
        break;
    }
}

// `scheme` is read for KeyScheme alone. An index out of range gives the key an empty scheme name
// in the trace, and nothing more happens. The cause is recorded before any event is sent, so that
// invalidations made during the event can refer to it.
void HomeScreen::HandleKey(KeyKind kind, int scheme) {
    std::string name =
        KeyName(kind, kind == KeyScheme && scheme >= 0 && static_cast<std::size_t>(scheme) < options_.schemes.size()
                          ? options_.schemes[scheme].name
                          : "");
    std::string target = selected_ >= 0 ? RowName(static_cast<std::size_t>(selected_)) : "no row";
    DWORD at = trace_.Add("key", name + (kind == KeyUp || kind == KeyDown || kind == KeyScheme ? "" : " -> " + target),
                          {Text("key", name), Number("selected", selected_ + 1)});
    LONG cause = NewCause(name, at);
    switch (kind) {
    case KeyUp: MoveSelection(-1, at); break;
    case KeyDown: MoveSelection(1, at); break;
    case KeyScheme: {
        if (scheme < 0 || static_cast<std::size_t>(scheme) >= options_.schemes.size()) return;
        // UseScheme overwrites colours_ and scheme_, so the old colours and name are copied first;
        // NoteKeptColours needs them once the rows have handled the change.
        SchemeColors before = colours_;
        std::string beforeName = options_.schemes[scheme_].name;
        UseScheme(static_cast<std::size_t>(scheme));
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (!rows_[i].plugin) continue;
            HostEvent event = {};
            event.Kind = HostEventSchemeChanged;
            SendToRow(i, event, cause);
        }
        NoteKeptColours(before, beforeName);
        Paint(name, at);
        break;
    }
    case KeyLeft:
    case KeyRight:
    case KeyAction: {
        // A text row, an empty row or no selection gets no event, so no repaint becomes owed.
        if (selected_ < 0 || !rows_[static_cast<std::size_t>(selected_)].plugin) {
            trace_.Add("key", name + ": " + target + " is the host's own; nothing happens");
            return;
        }
        HostEvent event = {};
        event.Kind = kind == KeyAction ? HostEventAction : HostEventKey;
        if (kind != KeyAction) event.KeyCode = kind == KeyLeft ? HostKeyLeft : HostKeyRight;
        ++commands_;
        // The debt is noted after the event returns. A quick reset thread cannot get ahead of it,
        // because its invalidation is handled as a message, and Run takes the next message only
        // after this method is done.
        SendToRow(static_cast<std::size_t>(selected_), event, cause);
        // Each command starts one reset thread, which asks for one more repaint.
        owed_.push_back({static_cast<std::size_t>(selected_), name, trace_.Now()});
        break;
    }
    }
}

// The row must have a plug-in. The cause is set just for the length of the call, so that a later
// invalidation is not put down to this key. Flushing right after the call yields the tally of
// outgoing calls that CheckPlayerCame judges. A paint event ends early, without the look at the
// foreground window and the player.
void HomeScreen::SendToRow(std::size_t index, HostEvent& event, LONG cause) {
    Row& row = rows_[index];
    row.site->SetCause(cause);
    DWORD begun = trace_.Now();
    // Two clocks are read: the trace's, which may be emulated, for took_ms, and the real one for
    // took_wall_ms.
    auto started = std::chrono::steady_clock::now();
    HRESULT hr = row.plugin->HandleEvent(&event);
    long long real =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    row.site->SetCause(-1);
    ModuleCallTally calls = moduleCalls_.Flush();
    if (event.Kind == HostEventPaint) {
        trace_.Add("paint", "HandleEvent(" + EventText(event) + ") on " + RowName(index) + " -> " + HResultText(hr),
                   {Number("row", static_cast<long long>(index + 1)), Text("call", "HandleEvent"),
                    Text("event", "paint"), Number("selected", event.Selected ? 1 : 0),
                    Text("result", HResultText(hr))});
        return;
    }
    HWND foreground = GetForegroundWindow();
    HWND player = FindWindowW(NULL, PLAYER_WINDOW_TITLE);
    // The test for a null foreground matters: with no foreground window and no player, both
    // handles are null, and comparing them alone would report "player".
    std::string front = foreground == window_                ? "home screen"
                        : foreground && foreground == player ? "player"
                        : foreground                         ? "another window"
                                                             : "none";
    DWORD took = trace_.Now() - begun;
    trace_.Add("call",
               "HandleEvent(" + EventText(event) + ") on " + RowName(index) + " -> " + HResultText(hr) + ", " +
                   std::to_string(took) + " ms; foreground: " + front,
               {Number("row", static_cast<long long>(index + 1)), Text("call", "HandleEvent"),
                Text("event", EventText(event)), Text("result", HResultText(hr)), Number("took_ms", took),
                Number("took_wall_ms", real), Text("foreground", front)});
    CheckPlayerCame(index, event, calls, player);
}

// A row that looked for the player during the event and found none: its
// launch failed, brought no window, or there was none.
void HomeScreen::CheckPlayerCame(std::size_t index, const HostEvent& event, const ModuleCallTally& calls, HWND player) {
    // There is nothing to report if the player's window exists now, if the row did not look for
    // it, or if one of its looks found it.
    if (player || calls.looks == 0 || calls.found > 0) return;
    std::string what =
        calls.launch.empty() ? "and launched nothing"
        : calls.launched ? "but its launch " + calls.launch + " brought no window \"" + Utf8(PLAYER_WINDOW_TITLE) + "\""
                         : "but its launch failed: " + calls.launch;
    trace_.Warn(layout_.Where(index) + ": HandleEvent(" + EventText(event) + ") looked for the player " +
                std::to_string(calls.looks) + (calls.looks == 1 ? " time " : " times ") + what +
                "; the shell names map to " + std::filesystem::absolute(options_.player).string());
}

// Matches a row's request for a repaint with the key behind it, settles an owed repaint, and
// paints that row.
void HomeScreen::HandleInvalidation(const Invalidation& call) {
    bool onHost = call.thread == hostThread_;
    // Threads are told apart by the order in which they were first seen, the
    // same in every run of a script, not by their system ids.
    std::size_t number = 0;
    if (!onHost) {
        // The first other thread seen is number 1 and the next new one 2; the number 0 is kept for
        // the host thread.
        auto seen = std::find(otherThreads_.begin(), otherThreads_.end(), call.thread);
        if (seen == otherThreads_.end()) seen = otherThreads_.insert(seen, call.thread);
        number = static_cast<std::size_t>(seen - otherThreads_.begin()) + 1;
    }
    std::string text =
        "InvalidateRow(handle " + std::to_string(call.handle) + ", " + std::to_string(call.value) + ") from " +
        RowName(static_cast<std::size_t>(call.row)) +
        (onHost ? " on the host thread" : " on thread " + std::to_string(number) + " of the run, not the host's");
    DWORD at = trace_.Add("invalidate", text,
                          {Number("row", call.row + 1), Number("handle", call.handle), Number("value", call.value),
                           Text("thread", onHost ? "host" : "other"),
                           Number("thread_number", static_cast<long long>(number))});
    // One call from another thread settles one debt, the oldest of that row. After two action keys
    // on row 2, two such calls are needed before the run can end. Calls on the host thread settle
    // nothing.
    if (!onHost) {
        auto paid = std::find_if(owed_.begin(), owed_.end(), [&](const OwedRepaint& owed) {
            return owed.row == static_cast<std::size_t>(call.row);
        });
        if (paid != owed_.end()) owed_.erase(paid);
    }
    if (done_) return;
    // A request made during a key's event takes that key's name and time. Otherwise it is called
    // "repaint" on the host thread or "reset" on another, with the time of this trace entry.
    bool known = onHost && call.cause >= 0 && static_cast<std::size_t>(call.cause) < causes_.size();
    const Cause cause = known ? causes_[static_cast<std::size_t>(call.cause)] : Cause{onHost ? "repaint" : "reset", at};
    const std::vector<std::size_t> changed{static_cast<std::size_t>(call.row)};
    Paint(cause.name, cause.at, &changed);
    // This comes after Paint, so that the last owed repaint still gets its frame before the run
    // ends.
    CheckEnd();
}

// The first word is the event. "next track=2/5 state=paused title=Low Tide" puts "2/5 paused: Low
// Tide" on the strip, and "closing" puts "player closed". A missing field counts as empty text.
// The strip goes to the sink by itself, without a new numbered frame.
void HomeScreen::HandlePlayerLine(const std::string& line) {
    std::string event = line.substr(0, line.find(' '));
    std::string track = PlayerField(line, "track"), state = PlayerField(line, "state"),
                title = PlayerField(line, "title");
    // The strip first, so that what the trace tells is already on show.
    playerState_ = event == "closing" ? "player closed" : track + " " + state + ": " + title;
    PaintStatus();
    sink_.Strip(*status_);
    trace_.Add("player", line,
               {Text("event", event), Text("track", track), Text("state", state), Text("title", title)});
}

// Steps over rows that cannot be selected and does not wrap round: if rows 2 and 3 are plain text,
// down from row 1 goes to row 4. With nothing selected, down starts at the first row, while up
// starts at -2 and finds nothing.
void HomeScreen::MoveSelection(int step, DWORD keyAt) {
    const int before = selected_;
    int at = selected_;
    for (int i = selected_ + step; i >= 0 && i < static_cast<int>(rows_.size()); i += step) {
        if (rows_[static_cast<std::size_t>(i)].selectable) {
            at = i;
            break;
        }
    }
    if (at == selected_) {
        trace_.Add("select",
                   "the selection stays on " +
                       (selected_ >= 0 ? RowName(static_cast<std::size_t>(selected_)) : std::string("no row")),
                   {Number("selected", selected_ + 1)});
    } else {
        selected_ = at;
        trace_.Add("select", RowName(static_cast<std::size_t>(selected_)) + " is selected",
                   {Number("selected", selected_ + 1)});
    }
    // The old row has to lose its highlight and the new one gain it. If the selection stays, the
    // list is empty but not null, so a frame is made without repainting rows, unless full repaints
    // are on.
    std::vector<std::size_t> changed;
    if (selected_ != before) {
        if (before >= 0) changed.push_back(static_cast<std::size_t>(before));
        changed.push_back(static_cast<std::size_t>(selected_));
    }
    Paint(step < 0 ? "up" : "down", keyAt, &changed);
}

// The end request and the last owed repaint can come in either order, so this is called after
// both.
void HomeScreen::CheckEnd() {
    if (ending_ && owed_.empty()) done_ = true;
}

} // namespace home
