#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Renderers.h"
#include "engine/world/Component.h"

// The ending "Ending": when enabled it colours its end boxes in bands of six, from its first child on:
// cyan, yellow, green, blue, then red for every box from the 25th on.
class EndingSet : public eng::Component {
public:
    // Colours the own material of the first min(list length, child count) children's renderers.
    void OnEnable() override;

    // The colour of the box at child index `i`.
    static eng::Color BandColor(int i);

    // Only its length is read: how many children are coloured.
    std::vector<eng::Ref<eng::MeshRenderer>> BoxMaterialList;
};
