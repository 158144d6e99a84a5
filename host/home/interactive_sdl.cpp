// The interactive window on SDL2: the screen and the player's status strip
// enlarged, keys posted to the host thread.
#include "host/home/interactive.h"

#include "host/home/frames.h"
#include "host/home/home_screen.h"
#include "host/home/messages.h"
#include "host/home/picture_scale.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace home {

namespace {

// Shows the emulated screen in an SDL window and turns a person's keys into messages for the host
// thread. Frame and Strip copy new pixels under a mutex and push an event; the loop in Run
// receives it and draws through Show, so drawing stays in the thread that runs the loop. Keys go
// the other way, posted to the host window, whose answer arrives as a later frame. The key map is
// the exception, as the window lays it over the picture by itself. Open must succeed first, since
// it prepares SDL, the window and the renderer that the class then owns.
const int kHelpLine = 14;
const Uint32 kClockTick = 1000; // ms
// Within GDI's bitmap limits at any screen size and zoom.
const int kLargestScreenshot = 8192;
const WCHAR* const kKeyMap[] = {
    TEXT("Up, Down: the selection"), TEXT("Left, Right: the row's keys"),
    TEXT("Enter: Action"),           TEXT("C: the next colour scheme"),
    TEXT("S: a screenshot"),         TEXT("R: reload the layout, schemes"),
    TEXT("H: this key map"),         TEXT("Esc, Q: quit"),
};

// The mutex guards pixels_, width_ and height_, which Frame and Strip change while Run may be
// drawing. The texture and the help flag are used by Run and the methods it calls, so they need no
// lock.
class SdlWindow : public InteractiveWindow {
public:
    SdlWindow(const Options& options, SDL_Window* window, SDL_Renderer* renderer)
        : options_(options), window_(window), renderer_(renderer), screenshots_(options.out) {
        // A number of its own lets Run tell a new picture from SDL's own events.
        newFrame_ = SDL_RegisterEvents(1);
    }

    // Taken down in reverse order of making: the texture belongs to the renderer, the renderer to
    // the window, and SDL_Quit ends the library under them.
    ~SdlWindow() override {
        if (texture_) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // Joins both surfaces into one picture, the strip's rows directly under the screen's. This
    // needs equal widths: a 240 by 320 screen with a 240 by 18 strip gives 240 by 338.
    bool Frame(const FrameInfo& info, const Surface& screen, const Surface& status, std::string* where,
               std::string* error) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            width_ = screen.width();
            height_ = screen.height() + status.height();
            pixels_.assign(screen.pixels(),
                           screen.pixels() + static_cast<std::size_t>(screen.width()) * screen.height());
            pixels_.insert(pixels_.end(), status.pixels(),
                           status.pixels() + static_cast<std::size_t>(status.width()) * status.height());
        }
        // Pushed after the lock is released, so that Show need not wait for this thread.
        SDL_Event event = {};
        event.type = newFrame_;
        SDL_PushEvent(&event);
        return true;
    }

    // Overwrites the last rows of the kept picture and leaves the screen part alone. With 240 by
    // 338 pixels kept, a 240 by 18 strip replaces the last 4320 of 81120.
    void Strip(const Surface& status) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::size_t size = static_cast<std::size_t>(status.width()) * status.height();
            // Before the first frame, or with another width, the strip does not fit the picture
            // and is dropped.
            if (pixels_.size() < size || status.width() != width_) return;
            std::copy(status.pixels(), status.pixels() + size, pixels_.end() - static_cast<std::ptrdiff_t>(size));
        }
        SDL_Event event = {};
        event.type = newFrame_;
        SDL_PushEvent(&event);
    }

    bool Picture(const Surface& picture, const std::string& name, std::string* where, std::string* error) override {
        return screenshots_.Picture(picture, name, where, error);
    }

    void Run(HWND hostWindow, HANDLE hostThread) override {
        // Counted here and not read back from the host: the first C asks for scheme 1, or for 0
        // again if there is just one.
        std::size_t scheme = 0;
        Uint32 lastTick = SDL_GetTicks();
        // A wait of zero merely asks whether the thread has ended. Quitting posts a message and
        // the loop runs on until the host thread is gone.
        while (WaitForSingleObject(hostThread, 0) != WAIT_OBJECT_0) {
            // The status bar's time of day follows the clock between keys.
            if (SDL_GetTicks() - lastTick >= kClockTick) {
                // The unsigned difference tested above stays right when the tick counter wraps
                // round.
                lastTick = SDL_GetTicks();
                PostMessageW(hostWindow, WM_HOME_CLOCK, 0, 0);
            }
            SDL_Event event;
            // The limit of 50 ms brings the loop back to the clock and the host thread even when
            // no event comes.
            if (!SDL_WaitEventTimeout(&event, 50)) continue;
            if (event.type == SDL_QUIT) {
                PostMessageW(hostWindow, WM_HOME_QUIT, 0, 0);
            } else if (event.type == newFrame_) {
                Show();
            } else if (event.type == SDL_WINDOWEVENT) {
                // The window may have been uncovered or resized, so the kept picture is drawn
                // again without asking the host.
                Show();
            } else if (event.type == SDL_KEYDOWN && !event.key.repeat) {
                // Repeats are filtered out above, so a held key acts once and H does not flicker.
                switch (event.key.keysym.sym) {
                case SDLK_UP: HomeScreen::PostKey(hostWindow, KeyUp, -1); break;
                case SDLK_DOWN: HomeScreen::PostKey(hostWindow, KeyDown, -1); break;
                case SDLK_LEFT: HomeScreen::PostKey(hostWindow, KeyLeft, -1); break;
                case SDLK_RIGHT: HomeScreen::PostKey(hostWindow, KeyRight, -1); break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER: HomeScreen::PostKey(hostWindow, KeyAction, -1); break;
                case SDLK_c:
                    // The remainder leads from the last scheme back to the first; the list must
                    // not be empty.
                    scheme = (scheme + 1) % options_.schemes.size();
                    HomeScreen::PostKey(hostWindow, KeyScheme, static_cast<int>(scheme));
                    break;
                case SDLK_s: Screenshot(hostWindow); break;
                case SDLK_r: PostMessageW(hostWindow, WM_HOME_RELOAD, 0, 0); break;
                case SDLK_h:
                    // The host knows nothing of the key map and sends no frame for it, hence the
                    // direct call to Show.
                    help_ = !help_;
                    Show();
                    break;
                case SDLK_ESCAPE:
                case SDLK_q: PostMessageW(hostWindow, WM_HOME_QUIT, 0, 0); break;
                default: break;
                }
            }
        }
    }

private:
    // What the window shows, the screen and the strip at the zoom (without
    // the key map), handed to the host thread, which names and writes it.
    void Screenshot(HWND hostWindow) {
        // Held to the end, so that the size and the pixels come from the same frame.
        std::lock_guard<std::mutex> lock(mutex_);
        if (pixels_.empty()) return;
        PictureScale scale = FitScale(width_, height_, options_.zoom, kLargestScreenshot);
        Surface* shot = new Surface(scale.Apply(width_), scale.Apply(height_));
        if (shot->ok()) DrawScaled(pixels_.data(), width_, height_, scale, shot->pixels(), shot->width());
        // A posted surface belongs to the receiver; if the post fails nobody else has the pointer,
        // and it is freed here.
        if (!PostMessageW(hostWindow, WM_HOME_SCREENSHOT, 0, reinterpret_cast<LPARAM>(shot))) delete shot;
    }

    // The key map over the picture: the picture darkened, the keys in
    // lines on it.
    void DrawHelp(std::vector<DWORD>* pixels) {
        // The caller must hold the mutex, as the size is read here. A Surface is used because it
        // can draw text.
        Surface overlay(width_, height_);
        // Without an overlay the picture is shown as it is, without the key map.
        if (!overlay.ok()) return;
        // Divides each colour channel by four; the mask removes bits shifted in from the
        // neighbouring channel: 0x80FF40 becomes 0x203FD0, then 0x203F10.
        for (std::size_t p = 0; p < pixels->size(); ++p) overlay.pixels()[p] = ((*pixels)[p] >> 2) & 0x3F3F3F;
        // The first line covers rows 4 to 18, and each further one lies 14 rows lower.
        RECT line = {4, 4, width_ - 4, 4 + kHelpLine};
        for (const WCHAR* text : kKeyMap) {
            overlay.Text(text, line, RGB(255, 255, 255), DT_LEFT | DT_END_ELLIPSIS);
            OffsetRect(&line, 0, kHelpLine);
        }
        pixels->assign(overlay.pixels(), overlay.pixels() + pixels->size());
    }

    void Show() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pixels_.empty()) return;
        // Made on the first frame and again when the size changes; otherwise the same texture is
        // refilled.
        if (!texture_ || textureWidth_ != width_ || textureHeight_ != height_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width_, height_);
            textureWidth_ = width_;
            textureHeight_ = height_;
            SDL_SetWindowSize(window_, width_ * options_.zoom, height_ * options_.zoom);
        }
        // A copy, so that the darkened picture with the key map does not get into pixels_, which
        // Screenshot and Strip use.
        std::vector<DWORD> shown = pixels_;
        if (help_) DrawHelp(&shown);
        // The pitch is in bytes: 240 pixels make 960.
        SDL_UpdateTexture(texture_, nullptr, shown.data(), width_ * static_cast<int>(sizeof(DWORD)));
        SDL_RenderClear(renderer_);
        // With no rectangles given, the whole texture is stretched over the whole window, which
        // does the enlarging.
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    // A reference, not a copy: the options must outlive the window, since the zoom and the schemes
    // are read while it runs.
    const Options& options_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    Uint32 newFrame_;
    PngFolder screenshots_;
    std::mutex mutex_;
    std::vector<DWORD> pixels_;
    int width_ = 0, height_ = 0;
    bool help_ = false;
};

} // namespace

std::unique_ptr<InteractiveWindow> InteractiveWindow::Open(const Options& options, std::string* error) {
    // A variable that is set but empty counts as missing; one of the two is enough.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        *error = "--interactive: no display is available (DISPLAY is not set)";
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = std::string("--interactive: no display is available (") + SDL_GetError() + ")";
        return nullptr;
    }
    // Just the opening size, 480 by 676 for a 240 by 320 screen at zoom 2; the first Show sets it
    // from the real picture.
    int width = options.device.screenWidth * options.zoom;
    int height = (options.device.screenHeight + 18) * options.zoom;
    SDL_Window* window = SDL_CreateWindow(
        "qtp-home: arrows, Enter = Action, C = scheme, S = screenshot, R = reload, H = keys, Esc = quit",
        SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (!window) {
        *error = std::string("--interactive: the window cannot be opened (") + SDL_GetError() + ")";
        SDL_Quit();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    // Each failure undoes the steps before it, as no object exists yet whose destructor would.
    if (!renderer) {
        *error = std::string("--interactive: the window cannot be drawn in (") + SDL_GetError() + ")";
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    return std::unique_ptr<InteractiveWindow>(new SdlWindow(options, window, renderer));
}

} // namespace home
