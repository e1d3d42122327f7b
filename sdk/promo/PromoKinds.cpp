/*
 * Registers the promotion and splash component types with the engine under string names, together
 * with the fields listed for each. Run-time state such as CPButton::_mediaIndex and
 * AsyncSceneTransfer::_asyncOp is not listed.
 */
#include "sdk/promo/PromoKinds.h"

#include "engine/data/Fields.h"
#include "sdk/promo/AsyncSceneTransfer.h"
#include "sdk/promo/CPButton.h"
#include "sdk/promo/CorvessaSplash.h"
#include "sdk/promo/Rotate.h"

namespace Vellumark {

void RegisterPromoKinds() {
    // The initialiser of a function-local static runs on the first call, and the language makes
    // concurrent first callers wait for it. Later calls therefore register nothing.
    static const bool once = [] {
        CPVideoList::RegisterKind();
        eng::RegisterKind<CPButton>(
            "CPButton", {eng::Field("_vp", &CPButton::_vp), eng::Field("_videoList", &CPButton::_videoList)});
        eng::RegisterKind<AsyncSceneTransfer>(
            "AsyncSceneTransfer", {eng::Field("_targetSceneIndex", &AsyncSceneTransfer::_targetSceneIndex)});
        eng::RegisterKind<CorvessaSplash>("CorvessaSplash",
                                          {eng::Field("_sceneTransfer", &CorvessaSplash::_sceneTransfer),
                                           eng::Field("_canvasGroup", &CorvessaSplash::_canvasGroup),
                                           eng::Field("_fadeAnimator", &CorvessaSplash::_fadeAnimator),
                                           eng::Field("_logoImage", &CorvessaSplash::_logoImage)});
        eng::RegisterKind<Rotate>("Rotate", {});
        return true;
    }();
    (void)once;
}

}  // namespace Vellumark
