#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/api/label/ILabelGroup.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/label/style/IPointLabelStyle.h"
#include "app/api/map/MapLabelManager.h"
#include "geometry/label/ILabel.h"
#include "support/base/LogCapture.h"
#include "support/engine/TestEngine.h"

namespace orvex::test {

/// A bare map view with the manager of the host's labels, and a few ways to describe labels.
class LabelRig : public ::testing::Test {
protected:
    using Style = app::api::label::style::PointLabelStyleData;
    using Label = std::shared_ptr<app::api::label::IPointLabel>;

    LabelRig();
    ~LabelRig() override;

    /// An image of one colour, packed as 0xRRGGBBAA.
    static std::shared_ptr<image::ImageData> square(std::uint32_t width, std::uint32_t height,
                                                    std::uint32_t rgba = 0xFF0000FF);

    /// An entry from `level` up with an icon of that size and one line style.
    static Style entry(std::int32_t level, std::uint32_t iconSide);

    std::shared_ptr<app::api::label::style::IPointLabelStyle> addStyle(const std::string& id,
                                                                       std::vector<Style> entries);

    /// A label of the style at the origin.
    static app::api::label::PointLabelData poi(
        const std::string& id, std::shared_ptr<app::api::label::style::IPointLabelStyle> style,
        std::vector<std::string> lines = {});

    /// Puts the camera in the middle of a level's band of heights, over the origin.
    void atLevel(int level);

    /// The placement label that the label draws now; null until built.
    static std::shared_ptr<geometry::label::IPointLabel> placed(const Label& label);

    /// Whether the label has been offered to placement.
    static bool offered(const Label& label);

    LogCapture log;
    TestEngine engine;
    std::shared_ptr<view::IRenderView> view;
    std::shared_ptr<app::api::MapLabelManager> labels;
    std::shared_ptr<app::api::label::ILabelGroup> group;
};

}  // namespace orvex::test
