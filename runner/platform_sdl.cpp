// The window backend: an SDL2 window showing the screen picture scaled with nearest-neighbour,
// keyboard and gamepads from SDL's events, modal message boxes, and fixed-step frame pacing.
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iterator>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "runner/input_devices.h"
#include "runner/platform.h"
#include "runner/sdl_input.h"

namespace qm {

namespace {

// One deleter serves all three handle types; overloading picks the matching SDL call.
struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

// With no display SDL falls back to a video driver whose window nobody sees, and the game would
// run on unseen; that driver is taken only when it was asked for (SDL_VIDEODRIVER, as tests do).
bool window_unseen_unasked() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool unseen = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    return unseen && !(asked && *asked);
}

// A message box waits for its click in a loop of its own (on X11 in a child process, which the
// game waits for), where SDL's signal handlers could only queue a quit that nobody reads. While a
// box is up, a terminating signal closes it instead: its process is killed, and the signal then
// goes to the handling it had before. A box shown inside the game's own process cannot be closed
// from a signal handler; then the game ends at once, with the signal's exit status.
constexpr int kTerminatingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Where the kernel lists the child processes of the thread showing the box: set before a box.
char gBoxChildrenList[64];
volatile std::sig_atomic_t gSignalDuringBox = 0;

// Only async-signal-safe calls: open, read, close, kill, _exit.
extern "C" void close_the_box(int signal) {
    gSignalDuringBox = signal;
    bool killed = false;
    const int list = ::open(gBoxChildrenList, O_RDONLY | O_CLOEXEC);
    if (list >= 0) {
        char text[256];
        const ssize_t n = ::read(list, text, sizeof text - 1);
        ::close(list);
        pid_t pid = 0;
        for (ssize_t i = 0; i < (n > 0 ? n : 0); ++i) {
            if (text[i] >= '0' && text[i] <= '9') {
                pid = pid * 10 + (text[i] - '0');
            } else if (pid > 0) {
                killed = ::kill(pid, SIGKILL) == 0 || killed;
                pid = 0;
            }
        }
    }
    if (!killed) ::_exit(128 + signal);
}

// Shows the box until it is clicked or a terminating signal comes; gives that signal, or 0.
int show_message_box(const std::string& caption, const std::string& text, SDL_Window* parent) {
    std::snprintf(gBoxChildrenList, sizeof gBoxChildrenList, "/proc/self/task/%ld/children",
                  static_cast<long>(::gettid()));
    gSignalDuringBox = 0;
    struct sigaction closing {};
    closing.sa_handler = close_the_box;
    sigemptyset(&closing.sa_mask);
    for (const int signal : kTerminatingSignals) sigaddset(&closing.sa_mask, signal);
    struct sigaction before[std::size(kTerminatingSignals)] = {};
    for (std::size_t i = 0; i < std::size(kTerminatingSignals); ++i)
        ::sigaction(kTerminatingSignals[i], &closing, &before[i]);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), parent);
    for (std::size_t i = 0; i < std::size(kTerminatingSignals); ++i)
        ::sigaction(kTerminatingSignals[i], &before[i], nullptr);
    return gSignalDuringBox;
}

class SdlPlatform final : public Platform {
public:
    SdlPlatform() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
            throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
        if (window_unseen_unasked()) {
            const std::string driver = SDL_GetCurrentVideoDriver();
            SDL_Quit();
            throw std::runtime_error("there is no display to show the window on (SDL found only its \"" + driver +
                                     "\" video driver); play where DISPLAY or WAYLAND_DISPLAY names one, or "
                                     "run without a window with --headless --frames N (see --help)");
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        window_.width = 320;
        window_.height = 224;
        window_.caption = "Quillmoor";
        win_.reset(SDL_CreateWindow(window_.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    window_.width, window_.height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
        if (!win_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
        ren_.reset(SDL_CreateRenderer(win_.get(), -1, 0));
        if (!ren_) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
        int x = 0, y = 0;
        SDL_GetWindowPosition(win_.get(), &x, &y);
        window_.x = x;
        window_.y = y;
        sdl_input_open_gamepads();
        next_ = SDL_GetPerformanceCounter();
    }

    // The handles are reset by hand because members are destroyed after this body, which would be
    // after SDL_Quit. The texture goes before its renderer, and the renderer before its window.
    ~SdlPlatform() override {
        sdl_input_close_gamepads();
        tex_.reset();
        ren_.reset();
        win_.reset();
        SDL_Quit();
    }

    bool headless() const override { return false; }

    bool poll(InputDevices& input) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // Returns at once on a quit, leaving any later events in the queue unread.
            if (e.type == SDL_QUIT) return false;
            sdl_input_event(e, input);
        }
        return true;
    }

    void present(const Surface& screen) override {
        if (!shown_) {
            SDL_ShowWindow(win_.get());
            shown_ = true;
        }
        if (screen.empty()) return;
        // The texture is kept from frame to frame and made anew when the picture's size changes.
        if (!tex_ || texW_ != screen.width || texH_ != screen.height) {
            tex_.reset(SDL_CreateTexture(ren_.get(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                         screen.width, screen.height));
            texW_ = screen.width;
            texH_ = screen.height;
            // The picture grows by whole factors and is centred on black: 320 by 224 in a window
            // of 1000 by 700 is drawn three times as large, 960 by 672, with borders of 20 and 14
            // pixels.
            SDL_RenderSetLogicalSize(ren_.get(), screen.width, screen.height);
            SDL_RenderSetIntegerScale(ren_.get(), SDL_TRUE);
        }
        // The pitch is in bytes, four to a pixel, with no padding between rows.
        SDL_UpdateTexture(tex_.get(), nullptr, screen.pixels.data(), screen.width * 4);
        SDL_SetRenderDrawColor(ren_.get(), 0, 0, 0, 255);
        SDL_RenderClear(ren_.get());
        SDL_RenderCopy(ren_.get(), tex_.get(), nullptr, nullptr);
        SDL_RenderPresent(ren_.get());
    }

    void waitFrame(double fps) override {
        if (fps <= 0) fps = 60;
        const Uint64 freq = SDL_GetPerformanceFrequency();
        // The deadline moves on by one frame length from the last deadline, not from now, so small
        // overruns do not add up. A counter at 10,000,000 ticks a second gives 166,666 ticks at 60
        // fps.
        next_ += static_cast<Uint64>(static_cast<double>(freq) / fps);
        const Uint64 now = SDL_GetPerformanceCounter();
        // Lateness up to a tenth of a second stays in the deadline, and the next frames run
        // without waiting until it is made up; anything longer is dropped by starting again from
        // now.
        if (now >= next_) {
            // Running late: do not try to catch up more than a frame.
            if (now - next_ > freq / 10) next_ = now;
            return;
        }
        // SDL_Delay may oversleep, so sleep a millisecond less and spin for the rest: with 12.6 ms
        // left, sleep 11 and spin about 1.6.
        const Uint64 waitMs = (next_ - now) * 1000 / freq;
        if (waitMs > 1) SDL_Delay(static_cast<Uint32>(waitMs - 1));
        while (SDL_GetPerformanceCounter() < next_) {
        }
    }

    void showMessage(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        const int signal = show_message_box(window_.caption, text, win_.get());
        // Now with the game's own handling: SDL turns SIGTERM and SIGINT into a quit at the next poll.
        if (signal != 0) std::raise(signal);
    }

    int displayWidth() const override { return displayMode().w; }
    int displayHeight() const override { return displayMode().h; }

    // window_ keeps the fractions, while SDL gets the position cut to whole pixels.
    void setWindowPosition(double x, double y) override {
        window_.x = x;
        window_.y = y;
        SDL_SetWindowPosition(win_.get(), static_cast<int>(x), static_cast<int>(y));
    }
    void setWindowSize(int w, int h) override {
        window_.width = w;
        window_.height = h;
        SDL_SetWindowSize(win_.get(), w, h);
    }
    void setFullscreen(bool on) override {
        window_.fullscreen = on;
        // Desktop fullscreen keeps the display's own mode; window_ keeps the windowed size.
        SDL_SetWindowFullscreen(win_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    void setCaption(const std::string& text) override {
        window_.caption = text;
        SDL_SetWindowTitle(win_.get(), text.c_str());
    }
    void setCursor(int cursor) override {
        // window_.cursor starts at 0 and SDL shows the arrow by default, so a first call with 0
        // has nothing to do.
        if (cursor == window_.cursor) return;
        window_.cursor = cursor;
        SDL_ShowCursor(cursor < 0 ? SDL_DISABLE : SDL_ENABLE);
    }
    const WindowState& window() const override { return window_; }

    double clockSeconds() const override {
        return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    }
    double currentDateTime() const override {
        // Counts whole seconds in UTC: 43,200 seconds after the epoch gives 25569.5, noon.
        return static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0;  // the Unix epoch is day 25569
    }

private:
    SDL_DisplayMode displayMode() const {
        SDL_DisplayMode mode{};
        // SDL gives a negative index when it cannot tell the window's display; the first display
        // is used then.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(win_.get()));
        if (SDL_GetDesktopDisplayMode(display, &mode) != 0) {
            mode.w = 1920;
            mode.h = 1080;
        }
        return mode;
    }

    // Declared in this order so that, if the constructor throws, the renderer is released before
    // its window.
    SdlPtr<SDL_Window> win_;
    SdlPtr<SDL_Renderer> ren_;
    SdlPtr<SDL_Texture> tex_;
    int texW_ = 0, texH_ = 0;
    bool shown_ = false;
    WindowState window_;
    // The next frame's deadline, in performance counter ticks.
    Uint64 next_ = 0;
};

}  // namespace

std::unique_ptr<Platform> make_sdl_platform() { return std::make_unique<SdlPlatform>(); }

}  // namespace qm
