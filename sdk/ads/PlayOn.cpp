#include "sdk/ads/PlayOn.h"

#include "sdk/CorvessaLogger.h"

namespace Vellumark {

void PlayOn::Initialize() {}

bool PlayOn::IsReady() {
    CorvessaLogger::Info("PlayOn is not initialized");
    return false;
}

bool PlayOn::Show() {
    return false;
}

void PlayOn::Hide() {}

void PlayOn::LinkLogoToRectTransform(svc::LogoPosition, eng::RectTransform*, eng::Canvas*) {}

void PlayOn::Dispose() {}

}  // namespace Vellumark
