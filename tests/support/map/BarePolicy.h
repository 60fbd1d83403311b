#pragma once

#include <memory>
#include <string>

#include "scene/layer/policy/ILayerPolicy.h"

namespace orvex::test {

/// A tile policy that asks for nothing and keeps what its layer holds: what it answers of the
/// room of the layer's tiles is its subclass's.
class BarePolicy : public scene::layer::policy::ILayerPolicy {
public:
    void enable() override {}
    void disable() override {}
    void extractVisibleShape(scene::IShapeCollector*) override {}
    void reset() override {}
    void setLayer(scene::ILayer*) override {}
    const scene::layer::policy::LayerPolicyOption& getOption() const override { return _option; }
    std::string toString() const override { return "BarePolicy"; }
    std::shared_ptr<IObject> memberwiseClone() const override { return nullptr; }

private:
    scene::layer::policy::LayerPolicyOption _option;
};

}  // namespace orvex::test
