#pragma once
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace eng {

// Base of loaded assets (materials, sprites, clips, controllers, settings records, ...). Assets are
// shared: whoever keeps one holds a std::shared_ptr to it, and the asset store frees an asset once it
// is the only holder left and unused assets are unloaded.
class Asset : public Object {
public:
    const std::string& Name() const override { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

}  // namespace eng
