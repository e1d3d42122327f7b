#include "engine/render/Text3D.h"

// Text3D is plain data; its kind and fields are registered with the other UI kinds (RegisterUIKinds).
