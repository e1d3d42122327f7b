#pragma once
#include <string>

struct SDL_Window;

namespace desktop {

// The player's window with an OpenGL 3.3 core context, made current on the calling thread, and its
// functions loaded. SDL's video must be initialised first.
class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Opens a resizable `width` x `height` window titled `title`; false with `error` set when the
    // window or the context cannot be made (no GL driver, or one older than 3.3).
    bool Open(const std::string& title, int width, int height, std::string& error);
    SDL_Window* window() const { return window_; }

    // The drawable's size in pixels (differs from the window's size on high-density screens).
    void DrawableSize(int& width, int& height) const;
    // The window's size in screen coordinates (what mouse positions are in).
    void WindowSize(int& width, int& height) const;
    // Asks for vertical sync on or off; returns whether swaps now wait for it.
    bool SetVSync(bool on);
    void Swap();
    // "<renderer> (<version>)", as the driver names itself.
    std::string Describe() const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace desktop
