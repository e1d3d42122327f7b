/*
 * Opens an SDL window with a core OpenGL context and gives the renderer its sizes, buffer swaps
 * and driver name. Open must succeed before the other methods are used, as they pass the stored
 * window to SDL or call GL functions that Open loads.
 */
#include "app/desktop/GlWindow.h"

#include <SDL.h>

#include "app/desktop/render/GlFunctions.h"

namespace desktop {

// The context goes first because it was created for the window. A failed Open leaves its handles
// set, and they are released here.
GlWindow::~GlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

bool GlWindow::Open(const std::string& title, int width, int height, std::string& error) {
    // SDL reads these attributes when it creates the window and context, so they must be set
    // beforehand.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        error = std::string("the OpenGL context cannot be made current: ") + SDL_GetError();
        return false;
    }
    const char* missing = nullptr;
    // Function lookup needs a current context, hence its place after SDL_GL_MakeCurrent.
    if (!gl::Load(&missing)) {
        error = std::string("the OpenGL driver lacks ") + (missing ? missing : "a function");
        return false;
    }
    return true;
}

void GlWindow::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GlWindow::WindowSize(int& width, int& height) const {
    SDL_GetWindowSize(window_, &width, &height);
}

bool GlWindow::SetVSync(bool on) {
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) return false;
    // Reads the interval back because a driver may accept the call yet keep its own setting.
    return SDL_GL_GetSwapInterval() != 0;
}

void GlWindow::Swap() {
    SDL_GL_SwapWindow(window_);
}

std::string GlWindow::Describe() const {
    const auto* renderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    return std::string(renderer ? renderer : "unknown renderer") + " (" + (version ? version : "?") + ")";
}

}  // namespace desktop
