#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/ILabelLayer.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/IText.h"
#include "geometry/label/LabelStyleResult.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "math/primitive/AxisAlignedBox2.h"
#include "support/map/MapView.h"

namespace orvex::test {

/// A point label of plain rectangles.
struct PlainLabel {
    math::Vector2d at = {};  ///< On the screen, for the camera as it stands.
    std::int64_t score = 0;
    std::string id = {};
    base::toolkit::SizeU icon = {20, 20};
    std::uint32_t iconColor = 0xFF0000FF;
    math::Vector2f origin = {0.5f, 0.5f};
    base::toolkit::SizeU text = {0, 0};  ///< None if it has no width.
    std::uint32_t textColor = 0x0000FFFF;
    std::vector<geometry::style::LayoutType> layouts = {geometry::style::LayoutType::Bottom};
    geometry::style::TransitionType transition = geometry::style::TransitionType::None;
};

/// A view that draws nothing but labels, with the bundle's shader, over a plain colour. It has a
/// label layer, and looks straight down on a city far from the origin.
class LabelStage : public MapView {
public:
    using Labels = std::vector<std::shared_ptr<geometry::label::ILabel>>;
    using Policy = geometry::label::policy::ILabelPolicy;
    using PointLabel = std::shared_ptr<geometry::label::IPointLabel>;

    static constexpr std::uint32_t kBlack = 0x000000FF;
    static constexpr math::Vector2d kCity{14135000.0, 4518000.0};
    static constexpr double kCameraHeight = 1000.0;

    explicit LabelStage(const Options& options = {}, std::uint32_t background = kBlack);

    geometry::label::ILabelManager& manager() const;

    Policy& addPolicy(const geometry::label::policy::PolicyData& data);

    /// What the layer offers to that policy in every frame.
    Labels& labels(const std::string& policy) { return _layer->labels[policy]; }

    /// The point of the map that is at a point of the screen.
    math::Vector2d ground(const math::Vector2d& screen) const;

    geometry::label::PointLabelStyleResult makeLook(const PlainLabel& plain) const;

    /// Makes a label and offers it to the policy. With a `look`, only the position, the score and
    /// the id of `plain` count.
    PointLabel add(const std::string& policy, const PlainLabel& plain);
    PointLabel add(const std::string& policy, const PlainLabel& plain,
                   const geometry::label::PointLabelStyleResult& look);

    /// Draws until the view asks for no more frames, and returns how many that took.
    int settle();

    /// Draws one frame.
    Picture snapshot(std::uint32_t milliseconds = 16);

    /// The id of the label that a tap there hits; empty if none.
    std::string tap(const math::Vector2d& screen);

    /// How many draw calls the foreground labels took in the last frame.
    std::size_t countBatches() const;

private:
    struct Layer final : geometry::label::ILabelLayer {
        void extractVisibleLables(const geometry::label::PolicyTable& policies) override;
        void updateTerrainHeight(const scene::TileKey&) override {}

        std::map<std::string, Labels> labels;
    };

    void _addPasses(std::uint32_t background);

    std::shared_ptr<Layer> _layer = std::make_shared<Layer>();
};

inline bool isShown(const std::shared_ptr<geometry::label::ILabel>& label) {
    return !label->isEntrance();
}

/// What is drawn of a part, and what it keeps free, as last laid out.
math::Box2f drawnBox(const geometry::label::ILabelPart& part);
math::Box2f claimedBox(const geometry::label::ILabelPart& part);

/// The box around the pixels that have that colour; empty if there are none.
math::Box2f boxOfColor(const Picture& picture, std::uint32_t rgba);

}  // namespace orvex::test
