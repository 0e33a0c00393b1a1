// The headless backend: no window, no devices, frames back to back. The window calls only keep
// the state they would set, so the game's window logic can be observed in tests. Input comes
// from a script set with headless_set_input.
#include <cstdio>

#include "runner/input_devices.h"
#include "runner/platform.h"
#include "runner/platform_headless.h"

namespace qm {

namespace {

class HeadlessPlatform final : public Platform {
public:
    bool headless() const override { return true; }

    bool poll(InputDevices& input) override {
        ++frame_;
        if (source_) source_(frame_, input);
        return true;
    }
    void present(const Surface& screen) override {
        if (presenter_) presenter_(frame_, screen);
    }
    void waitFrame(double) override {}

    void showMessage(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        messages_.push_back(text);
    }

    int displayWidth() const override { return 1920; }
    int displayHeight() const override { return 1080; }
    void setWindowPosition(double x, double y) override { window_.x = x; window_.y = y; }
    void setWindowSize(int w, int h) override { window_.width = w; window_.height = h; }
    void setFullscreen(bool on) override { window_.fullscreen = on; }
    void setCaption(const std::string& text) override { window_.caption = text; }
    void setCursor(int cursor) override { window_.cursor = cursor; }
    const WindowState& window() const override { return window_; }

    double clockSeconds() const override { return 0.0; }
    // 1 January 2027, 00:00, as days since 30 December 1899.
    double currentDateTime() const override { return 46388.0; }

    HeadlessInputSource source_;
    HeadlessPresenter presenter_;
    std::vector<std::string> messages_;

private:
    WindowState window_;
    std::int64_t frame_ = 0;
};

}  // namespace

std::unique_ptr<Platform> make_headless_platform() { return std::make_unique<HeadlessPlatform>(); }

void headless_set_input(Platform& p, HeadlessInputSource source) {
    if (auto* h = dynamic_cast<HeadlessPlatform*>(&p)) h->source_ = std::move(source);
}

void headless_set_presenter(Platform& p, HeadlessPresenter presenter) {
    if (auto* h = dynamic_cast<HeadlessPlatform*>(&p)) h->presenter_ = std::move(presenter);
}

const std::vector<std::string>& headless_messages(Platform& p) {
    static const std::vector<std::string> none;
    if (auto* h = dynamic_cast<HeadlessPlatform*>(&p)) return h->messages_;
    return none;
}

}  // namespace qm
