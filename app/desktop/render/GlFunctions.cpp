/*
 * Defines the GL function pointers as null and fills them from the current context, stopping at
 * the first name the lookup does not find.
 */
#include "app/desktop/render/GlFunctions.h"

#include <SDL.h>

namespace desktop::gl {

#define MS_GL_DEFINE(type, name) type name = nullptr;
MS_GL_FUNCTIONS(MS_GL_DEFINE)
#undef MS_GL_DEFINE

bool Load(const char** missing) {
#define MS_GL_LOAD(type, name)                                        \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                      \
        if (missing) *missing = "gl" #name;                           \
        return false;                                                 \
    }
    // A failed load leaves the entries after the missing one untouched.
    MS_GL_FUNCTIONS(MS_GL_LOAD)
#undef MS_GL_LOAD
    return true;
}

}  // namespace desktop::gl
