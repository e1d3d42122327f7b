/*
 * Paints the child boxes by index on enable, each through its renderer's own material.
 */
#include "gameplay/run/EndingSet.h"

#include <algorithm>

#include "engine/world/Transform.h"

eng::Color EndingSet::BandColor(int i) {
    // The bounds are exclusive: index 5 is cyan, 6 yellow, 23 blue and 24 red.
    if (i < 6) return {0, 1, 1, 1};
    if (i < 12) return {1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    if (i < 18) return {0, 1, 0, 1};
    if (i < 24) return {0, 0, 1, 1};
    return {1, 0, 0, 1};
}

void EndingSet::OnEnable() {
    const eng::Transform& t = transform();
    // A list longer than the children colours every child and no more.
    const int count = std::min(static_cast<int>(BoxMaterialList.size()), t.childCount());
    for (int i = 0; i < count; ++i) {
        eng::GameObject& child = t.GetChild(i)->gameObject();
        eng::MeshRenderer* renderer = child.GetComponentInChildren<eng::MeshRenderer>(true);
        // A skipped child still uses up its index, so the bands after it do not shift.
        if (!renderer) continue;
        renderer->InstanceMaterial(0)->color = BandColor(i);
    }
}
