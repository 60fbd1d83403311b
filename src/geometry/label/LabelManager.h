#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/event/Subscription.h"
#include "base/object/ObjectBase.h"
#include "geometry/label/CompetitionInformation.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/shape/AtlasPainter.h"
#include "geometry/label/shape/ShapeDataComponents.h"
#include "graphics/GraphicsFwd.h"

namespace orvex::geometry::label {

class LabelAtlas;

class LabelManager final : public base::object::ObjectBase<ILabelManager> {
public:
    /// `view` owns the manager.
    explicit LabelManager(view::IRenderView* view);

    void exitShape(const ILabelsContainer& container) override;
    void enable() override;
    void disable() override;
    void initialize() override;
    void release() override;

    void addLabelLayer(const std::string& name, std::shared_ptr<ILabelLayer> layer) override;
    void removeLabelLayer(const std::string& name) override;
    void extractShape(scene::ShapeCollectorTable* table) override;
    void prepareShape() override;
    void finishShape(scene::ShapeCollectorTable* table) override;
    bool paintAside() override;
    void mapVertices() override;
    void updateTerrainHeight(const scene::TileKey& key) override;

    void addPolicy(std::shared_ptr<policy::ILabelPolicy> policy) override;
    void removePolicy(const std::string& name) override;
    const std::shared_ptr<policy::ILabelPolicy>& getPolicy(const std::string& name) const override;
    void needSortingPolicy() override { _sortNeeded = true; }
    const PolicyTable& getPolicyTable() const override { return _policies; }
    void clearAllTransitionLabels() override;

    transition::Transition getIconTransition(const style::TransitionData& data) const override;
    transition::Transition getTextTransition(const style::TransitionData& data) const override;

    void setFontScale(float scale) override { _fontScale = scale; }
    float getFontScale() const override { return _fontScale; }
    void setId(const std::string& id) override { _id = id; }
    std::string getId() const override { return _id; }

private:
    using Policies = std::span<const std::shared_ptr<policy::ILabelPolicy>>;

    /// The animators of icons or of texts, by `TransitionType`.
    struct Animators {
        static constexpr std::size_t kKindCount = 3;

        std::array<std::shared_ptr<transition::ILabelTransition>, kKindCount> entrance;
        std::array<std::shared_ptr<transition::ILabelTransition>, kKindCount> exit;

        transition::Transition get(const style::TransitionData& data) const;
    };

    /// The foreground or the background.
    struct Plane {
        explicit Plane(LabelManager& manager);

        ShapeDataComponents components;
        std::shared_ptr<scene::IShapeCollector> collector;
        /// Holds nothing, but gives the collector a name in the scene, by which it is picked.
        std::shared_ptr<scene::ILayer> dummyLayer;
    };

    void _initializePlane(Plane& plane, const std::string& id);
    void _releasePlane(Plane& plane);
    void _makeIndexBuffer();
    void _makeAnimators();
    std::shared_ptr<ILabelShapeDataComponent> _makeComponent() const;
    /// Has the atlas, and begins its frame for a screen of the view's size.
    void _beginAtlasFrame();

    void onResizeViewport();
    void _updateOrder();
    void _reset();
    void _collectPoies();
    void _sortPoies();
    void _deployPoies();

    /// What `prepareShape` left for `finishShape`.
    enum class Prepared { Nothing, Still, Moving };

    /// Writes the policies' labels into the plane's components. True while anything moves.
    static bool _makePoieVertex(Plane& plane, Policies policies, float factor);

    view::IRenderView* _view;
    std::string _id = "label_manager";
    const std::string _backgroundId = kBackgroundId;
    std::atomic<float> _fontScale = 1.0f;

    PolicyTable _policies;
    /// In the order of placement; the first `_foregroundCount` are the foreground.
    std::vector<std::shared_ptr<policy::ILabelPolicy>> _ordered;
    std::size_t _foregroundCount = 0;
    bool _sortNeeded = false;
    Prepared _prepared = Prepared::Nothing;

    std::map<std::string, std::shared_ptr<ILabelLayer>> _labelLayers;
    CompetitionInformation _competition;
    Animators _iconAnimators;
    Animators _textAnimators;

    std::shared_ptr<graphics::buffer::IIndexBuffer> _indexBuffer;  ///< Of every component.
    /// Paints the new images of the atlas. Made with the manager, and never replaced, so that
    /// `paintAside` may reach it while the components are at work on another thread.
    const std::shared_ptr<AtlasPainter> _painter = std::make_shared<AtlasPainter>();
    /// The one atlas of every component of both planes, so that the view's labels hold the pages
    /// of one atlas of its screen however many components their quads fill, and an image that a
    /// frame draws from another component than the last is found where it is. Made by the first
    /// frame that writes a label, which begins its frame before any component writes, and let go
    /// of with them.
    std::shared_ptr<LabelAtlas> _atlas;
    Plane _foreground{*this};
    Plane _background{*this};
    base::event::Subscription _viewportChanged;
};

}  // namespace orvex::geometry::label
