// What the runner needs of the machine: a window (or none), the display, input devices, modal
// messages, time and the sound device. One backend per file: platform_sdl.cpp for a real window,
// platform_headless.cpp for frames run back to back with scripted input.
#pragma once

#include <memory>
#include <string>

#include "runner/surface.h"

namespace qm {

class InputDevices;

struct WindowState {
    double x = 0, y = 0;
    int width = 0, height = 0;
    bool fullscreen = false;
    std::string caption;
    int cursor = 0;  // -1 none, 0 the default arrow
};

class Platform {
public:
    virtual ~Platform() = default;

    virtual bool headless() const = 0;
    // Reads the devices into `input` for the frame that is about to run. Returns false when the
    // user closed the window.
    virtual bool poll(InputDevices& input) = 0;
    // Shows the finished frame (the screen picture at the internal resolution).
    virtual void present(const Surface& screen) = 0;
    // Waits until the next frame is due at `fps` frames per second (no wait headless).
    virtual void waitFrame(double fps) = 0;

    virtual void showMessage(const std::string& text) = 0;

    virtual int displayWidth() const = 0;
    virtual int displayHeight() const = 0;
    virtual void setWindowPosition(double x, double y) = 0;
    virtual void setWindowSize(int width, int height) = 0;
    virtual void setFullscreen(bool on) = 0;
    virtual void setCaption(const std::string& text) = 0;
    virtual void setCursor(int cursor) = 0;
    virtual const WindowState& window() const = 0;

    // Seconds since some fixed moment; headless it stands still so runs repeat exactly.
    virtual double clockSeconds() const = 0;
    // The date and time now as days since 30 December 1899 (headless: a fixed date).
    virtual double currentDateTime() const = 0;
};

std::unique_ptr<Platform> make_headless_platform();
std::unique_ptr<Platform> make_sdl_platform();

}  // namespace qm
