/*
 * Sets up a map view whose technique draws labels alone, and fills it with labels made of solid
 * rectangles. A test adds a policy, then adds labels under that policy's name; they wait in the
 * layer's map until the layer is asked to extract, when it hands each list to the policy of the
 * same name. Labels are placed by screen points, so the camera has to stand where the test wants
 * it before they are added.
 */
#include "support/map/LabelStage.h"

#include "content/asset/AssetManager.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/LabelFactory.h"
#include "graphics/factory/EffectFactory.h"
#include "graphics/gles/EffectTechnique.h"
#include "physics/bound/LabelBound.h"
#include "physics/chunk/ILabelChunk.h"
#include "physics/pick/Collision.h"
#include "physics/pick/ICollisions.h"
#include "physics/pick/Picker.h"
#include "support/image/Texels.h"

namespace orvex::test {

using namespace geometry::label;
using geometry::factory::LabelFactory;

LabelStage::LabelStage(const Options& options, std::uint32_t background) : MapView(options) {
    _addPasses(background);
    manager().addLabelLayer("stage", _layer);
    lookAt(kCity, kCameraHeight);
    view().updateScene();
}

ILabelManager& LabelStage::manager() const {
    return *view().getGeometryManager()->getLabelManager();
}

LabelStage::Policy& LabelStage::addPolicy(const policy::PolicyData& data) {
    manager().addPolicy(LabelFactory::CreatePolicy(&view(), data));
    // Fetched back by name, so the caller gets the policy that the manager holds.
    return *manager().getPolicy(data.name);
}

math::Vector2d LabelStage::ground(const math::Vector2d& screen) const {
    return view().getViewPosition(screen).xy();
}

PointLabelStyleResult LabelStage::makeLook(const PlainLabel& plain) const {
    PointLabelStyleResult look;
    look.iconImage = solidImage(plain.icon.width, plain.icon.height, plain.iconColor);
    look.origin = plain.origin;
    look.iconTransition = manager().getIconTransition({plain.transition, plain.transition});
    look.textTransition = manager().getTextTransition({plain.transition, plain.transition});
    // Only the width decides. At zero, the look has neither text lines nor layouts, and the label
    // is an icon alone.
    if (plain.text.width > 0) {
        look.textLines = {{solidImage(plain.text.width, plain.text.height, plain.textColor)}};
        look.layouts = plain.layouts;
    }
    return look;
}

LabelStage::PointLabel LabelStage::add(const std::string& policy, const PlainLabel& plain) {
    return add(policy, plain, makeLook(plain));
}

LabelStage::PointLabel LabelStage::add(const std::string& policy, const PlainLabel& plain,
                                       const PointLabelStyleResult& look) {
    LabelData data;
    data.id = plain.id;
    data.score = plain.score;
    const PointLabel label = LabelFactory::CreatePointLabel(view());
    label->setData(data);
    // The screen point is turned into a map point once, with the camera of this moment. If the
    // camera moves later, the label keeps its place on the map, not on the screen.
    label->setPosition(ground(plain.at));
    label->bindStyleResult(look, {});
    // A name without a policy is accepted here: the list is created and waits until a policy of
    // that name exists.
    labels(policy).push_back(label);
    return label;
}

int LabelStage::settle() {
    constexpr int kLimit = 1000;
    int frames = 0;
    // Asks for a frame first, or a view at rest would stop the loop before anything was drawn.
    view().needDrawingAtNextFrame();
    while (frames < kLimit && frame()) {
        ++frames;
    }
    // The frame that was not drawn is not counted. A result of 1000 means that the limit ended the
    // loop and the view may still be changing.
    return frames;
}

Picture LabelStage::snapshot(std::uint32_t milliseconds) {
    draw(milliseconds);
    return gl().picture();
}

std::string LabelStage::tap(const math::Vector2d& screen) {
    physics::pick::NearestPicker picker(view());
    const auto& hits = picker.pickScreenPoint(screen, manager().getId(), 0);
    // Only the first collision counts. A label whose id is empty looks the same as a miss, so give
    // an id to labels that are to be tapped.
    return hits->getCollisionCount() > 0 ? hits->getCollision(0)->id : "";
}

std::size_t LabelStage::countBatches() const {
    // Renderables under `kBackgroundId` are drawn by the same pass but are not counted.
    return view().getCollectedRenderables(manager().getId()).size();
}

void LabelStage::Layer::extractVisibleLables(const PolicyTable& policies) {
    for (const auto& [name, list] : labels) {
        if (const auto policy = policies.find(name); policy != policies.end()) {
            policy->second->addLabels(list);
        }
    }
}

void LabelStage::_addPasses(std::uint32_t background) {
    using graphics::factory::EffectFactory;
    using enum graphics::BlendFactor;
    const auto source = [this](const std::string& name) {
        return *gl().assets()->getStringResource("svc/config/effects/" + name + ".glsl", false);
    };
    // The shaders are registered under the names by which the pass below refers to them.
    gl().device().addVertexShader("label/vertex", source("label/vertex"));
    gl().device().addFragmentShader("label/fragment", source("label/fragment"));

    const auto pass =
        EffectFactory::CreateEffectPass(view(), "label", "label/vertex", "label/fragment");
    pass->setZOrder(1);
    pass->setCulling(graphics::CullFaceType::None);
    // Blends colours already multiplied by their alpha. Half-transparent red, (0.5, 0, 0, 0.5),
    // over opaque black gives (0.5, 0, 0, 1).
    pass->setBlendState({One, OneMinusSourceAlpha, One, OneMinusSourceAlpha});
    pass->addLayerInfo({ILabelManager::kBackgroundId, 0});
    pass->addLayerInfo({manager().getId(), 1});

    const auto technique = std::make_shared<graphics::effect::EffectTechnique>();
    technique->addRenderPass(std::make_shared<graphics::effect::RenderPass>());
    view().setEffectTechnique(technique);
    technique->addCommand(
        EffectFactory::CreateClearAllBufferCommand(view(), image::Color(background), 1, 0), 0);
    technique->addPass(pass, 0);
}

math::Box2f drawnBox(const ILabelPart& part) {
    return part.getChunk()->getLabelBound().getBound();
}

math::Box2f claimedBox(const ILabelPart& part) {
    return part.getChunk()->getCompetitionBound().getBound();
}

math::Box2f boxOfColor(const Picture& picture, std::uint32_t rgba) {
    math::Box2f box;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The match is exact, so pixels at an edge that are blended with the background stay
            // outside the box.
            if (picture.at(x, y).getRGBAColor() == rgba) {
                // A pixel covers a whole unit: a single one at (3, 5) gives the box from (3, 5) to
                // (4, 6), so the box's size is a number of pixels.
                box.expand(math::Box2f(x, y, x + 1, y + 1));
            }
        }
    }
    return box;
}

}  // namespace orvex::test
