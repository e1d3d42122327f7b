/*
 * Decides which of two UI objects or canvases is drawn later. DrawnAfter compares hierarchy
 * positions: it climbs from the deeper transform to equal depth, then from both in step until they
 * share a parent, and compares the siblings there. CanvasDrawnAbove falls back on it only when
 * render mode and sortingOrder leave a tie.
 */
#include "engine/ui/CanvasOrder.h"

#include "engine/ui/Canvas.h"
#include "engine/world/Engine.h"
#include "engine/world/Transform.h"

namespace eng {
namespace {

int Depth(const Transform* t) {
    int d = 0;
    for (; t->parent(); t = t->parent()) ++d;
    return d;
}

}  // namespace

bool DrawnAfter(const Transform* a, const Transform* b) {
    if (a == b) return false;
    int da = Depth(a), db = Depth(b);
    const Transform* x = a;
    const Transform* y = b;
    while (da > db) {
        x = x->parent();
        --da;
    }
    while (db > da) {
        y = y->parent();
        --db;
    }
    // If a was the deeper one, x has climbed from it up to b, so a != x holds; if a is the
    // ancestor, x never moved.
    if (x == y) return a != x;  // one is an ancestor of the other: the descendant draws later
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    if (!x->parent()) {
        Scene* sx = x->gameObject().scene();
        Scene* sy = y->gameObject().scene();
        if (sx != sy) {
            Engine& e = Engine::Get();
            return sx == &e.persistentScene() && sy != &e.persistentScene();
        }
    }
    return x->GetSiblingIndex() > y->GetSiblingIndex();
}

bool CanvasDrawnAbove(const Canvas& a, const Canvas& b) {
    const bool aOverlay = a.effectiveRenderMode() == RenderMode::ScreenSpaceOverlay;
    const bool bOverlay = b.effectiveRenderMode() == RenderMode::ScreenSpaceOverlay;
    if (aOverlay != bOverlay) return aOverlay;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return DrawnAfter(&a.transform(), &b.transform());
}

}  // namespace eng
