/*
 * Builds a world for testing point labels: a bare view, a label manager on it and one group,
 * "pois". The pieces chain: `entry` describes a style, `addStyle` registers it, `poi` wraps it in
 * label data, and `atLevel` moves the camera and runs a frame. `placed` and `offered` then look
 * behind the public label, at components that may not exist yet.
 */
#include "support/engine_api/LabelRig.h"

#include "app/api/label/PointLabel.h"
#include "app/api/label/component/IPointLabelComponents.h"
#include "geometry/label/ILabel.h"
#include "image/ImageData.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"

namespace orvex::test {

using app::api::label::PointLabel;

LabelRig::LabelRig() : view(engine.addBareView()) {
    labels = engine.addManager<app::api::MapLabelManager>(*view);
    group = labels->addGroup({.id = "pois"});
}

LabelRig::~LabelRig() = default;

std::shared_ptr<image::ImageData> LabelRig::square(std::uint32_t width, std::uint32_t height,
                                                   std::uint32_t rgba) {
    auto image = std::make_shared<image::ImageData>(width, height, image::PixelFormat::RGBA);
    image->fillColor(image::Color(rgba));
    return image;
}

// The one line style pushed here has index 0, the index that `poi` gives every line, so a single
// entry serves a label with several lines.
LabelRig::Style LabelRig::entry(std::int32_t level, std::uint32_t iconSide) {
    Style style;
    style.level = level;
    style.unit.icon.symbol = square(iconSide, iconSide);
    style.unit.text.textLineStyles.push_back({.fontSize = 14});
    style.unit.icon.transition = {0, 0};
    style.unit.text.transition = {0, 0};
    return style;
}

std::shared_ptr<app::api::label::style::IPointLabelStyle> LabelRig::addStyle(
    const std::string& id, std::vector<Style> entries) {
    return labels->addStyle({.id = id, .styles = std::move(entries)});
}

app::api::label::PointLabelData LabelRig::poi(
    const std::string& id, std::shared_ptr<app::api::label::style::IPointLabelStyle> style,
    std::vector<std::string> lines) {
    app::api::label::PointLabelData data;
    data.id = id;
    data.style = std::move(style);
    for (auto& line : lines) {
        data.texts.lines.push_back({.text = std::move(line), .styleIndex = 0});
    }
    return data;
}

void LabelRig::atLevel(int level) {
    constexpr double kMiddleOfBand = 0.75;
    auto& scene = *view->getSceneManager();
    // 0.75 of the level's tile height is midway between that height and half of it: a height of
    // 1000 gives 750, between 1000 and 500.
    const double height =
        scene.getTerrain()->getTileSystem()->getTileInfoPerLevel(level)->height * kMiddleOfBand;
    scene.getCamera()->setPosition({0.0, 0.0, height});
    scene.getCamera()->updateTransform();
    engine.frame();
}

std::shared_ptr<geometry::label::IPointLabel> LabelRig::placed(const Label& label) {
    // The cast is unchecked, so the label must really be a `PointLabel`.
    const auto& components = std::static_pointer_cast<PointLabel>(label)->getComponents();
    return components ? components->getLabel() : nullptr;
}

bool LabelRig::offered(const Label& label) {
    const auto placement = placed(label);
    return placement && placement->getPolicy() != nullptr;
}

}  // namespace orvex::test
