#pragma once

#include <map>
#include <optional>

#include "base/event/EventDispatcherBase.h"
#include "content/ContentManagerOption.h"
#include "scene/traverser/ShapeCollectorTable.h"
#include "view/IRenderView.h"

namespace orvex::view {

class RenderView final : public base::event::EventDispatcherBase<IRenderView> {
public:
    /// Only stores its arguments; `initialize` does the rest. `device` must outlive the view.
    RenderView(std::string name, graphics::device::IGraphicsDevice* device,
               const content::ContentManagerOption& option,
               std::shared_ptr<geometry::font::IFontManager> fontManager,
               std::shared_ptr<content::asset::AssetManager> assetManager);
    ~RenderView() override;

    // Life and frames.
    void initialize() override;
    void release() override;
    bool isReleasing() const override { return _releasing; }
    bool isValid() const override;
    void updateScene() override;
    void draw(bool first) override;
    void clearArea(bool first) override;
    std::uint32_t getTickMilliseconds() const override { return _tickMilliseconds; }
    void setTickMilliseconds(std::uint32_t milliseconds) override {
        _tickMilliseconds = milliseconds;
    }
    bool getNeedDrawingAtNextFrame() const override { return _needDrawing; }
    void needDrawingAtNextFrame() override { _needDrawing = true; }
    void drawAgainAtNextFrame() const override { _drawAgain = true; }
    void setVisible(bool visible) override;
    bool getVisible() const override { return _visible; }

    // Between the screen and the world.
    math::Vector3d project(const math::Vector3d& position) const override;
    math::Vector2d project2d(const math::Vector3d& position) const override;
    void unproject(math::Rayd* ray, const math::Vector2d& point) const override;
    math::Vector3d getViewPosition(const math::Vector2d& point) const override;
    math::Vector3d getViewCenterPosition() const override;
    double getDistancePerPixel() const override { return _distancePerPixel; }
    void setViewport(const base::toolkit::RectangleI& rectangle) override;
    const Viewport& getViewport() const override { return _viewport; }
    void setVirtualViewport(const base::toolkit::RectangleI& rectangle) override;
    const Viewport& getVirtualViewport() const override { return _virtualViewport; }

    // What the view owns.
    const std::string& getName() const override { return _name; }
    graphics::device::IGraphicsDevice* getGraphicsDevice() const override { return _device; }
    const std::shared_ptr<content::asset::AssetManager>& getAssetManager() const override {
        return _assetManager;
    }
    const std::shared_ptr<graphics::effect::IEffectTechnique>& getEffectTechnique() const override {
        return _technique;
    }
    void setEffectTechnique(
        const std::shared_ptr<graphics::effect::IEffectTechnique>& technique) override;
    const std::shared_ptr<scene::ISceneManager>& getSceneManager() const override {
        return _sceneManager;
    }
    void setSceneManager(const std::shared_ptr<scene::ISceneManager>& manager) override;
    const std::shared_ptr<geometry::IGeometryManager>& getGeometryManager() const override {
        return _geometryManager;
    }
    void setGeometryManager(const std::shared_ptr<geometry::IGeometryManager>& manager) override {
        _geometryManager = manager;
    }
    const std::shared_ptr<content::IContentManager>& getContentManager() const override {
        return _contentManager;
    }
    const std::shared_ptr<geometry::font::IFontManager>& getFontManager() const override {
        return _fontManager;
    }
    const std::shared_ptr<IRenderViewTouchManager>& getRenderViewTouchManager() const override {
        return _touchManager;
    }
    const std::shared_ptr<RenderTargetManager>& getRenderTargetManager() const override {
        return _renderTargetManager;
    }
    scene::IShapeCollector* getShapeCollector(const std::string& name) const override;
    scene::ShapeCollectorTable* getShapeCollectorTable() override { return &_collectors; }

    // What the technique draws with.
    base::toolkit::RectangleI getViewportRectangle() const override {
        return _viewport.getRectangle();
    }
    graphics::LenseState getLenseState() const override;
    const math::Vector3d& getReferenceCenter() const override { return _referenceCenter; }
    const math::Matrix4d& getReferenceViewMatrix() const override { return _referenceViewMatrix; }
    const ClearBufferElements& getClearBufferElements() const override {
        return _clearBufferElements;
    }
    void setClearBufferElements(const ClearBufferElements& elements) override {
        _clearBufferElements = elements;
    }

    /// Zero for a parameter that was never set.
    math::Vector4f getEffectParameter(
        graphics::effect::ViewEffectParameterType type) const override;
    void setEffectParameter(graphics::effect::ViewEffectParameterType type,
                            const math::Vector4f& value) override;
    Renderables getCollectedRenderables(const std::string& layerName) const override;
    std::shared_ptr<graphics::device::IRenderTarget> getScreenRenderTarget(
        std::uint32_t index) const override;

private:
    /// The labels of one `draw`: placed on the geometry manager's thread from the start until the
    /// first pass that draws them, or until `end`, or at once where the technique does not say when
    /// its passes come. Ends them in any case.
    class LabelExtraction {
    public:
        explicit LabelExtraction(RenderView& view);
        LabelExtraction(const LabelExtraction&) = delete;
        LabelExtraction& operator=(const LabelExtraction&) = delete;
        ~LabelExtraction();

        /// Where no pass drew labels.
        void end() const;

    private:
        RenderView& _view;
    };

    /// Before each operation of the technique: the labels are finished for the first that draws
    /// them.
    void _onOperation(const graphics::effect::IGraphicsCommand& operation);

    scene::ICamera& _getCamera() const;

    /// Null while the scene has no terrain, or the terrain is not initialized.
    scene::ITileSystem* _findTileSystem() const;
    float _getDisplayScale() const;
    void _dispatch(RenderViewEventType type, std::int32_t detail = 0);
    /// Tells of a change that the view has kept. Where memory runs short in a listener it throws,
    /// and the telling is `owed` until it has reached every listener, at an update or the same
    /// call.
    void _tellKept(RenderViewEventType type, bool& owed);

    /// Listens to the scene's camera, if that is not the one listened to so far.
    void _watchCamera();
    /// Where this frame is to be drawn, lets the labels' thread know that their work is coming.
    void _expectLabels();
    void _updateViewSizeData(const base::toolkit::RectangleI& rectangle);
    void _updateViewInfo();
    void _updateViewLevel(const scene::ITileSystem& tileSystem, double cameraHeight);

    std::string _name;
    graphics::device::IGraphicsDevice* _device;
    content::ContentManagerOption _contentManagerOption;
    std::shared_ptr<geometry::font::IFontManager> _fontManager;
    std::shared_ptr<content::asset::AssetManager> _assetManager;

    std::shared_ptr<scene::ISceneManager> _sceneManager;
    std::shared_ptr<geometry::IGeometryManager> _geometryManager;
    std::shared_ptr<graphics::effect::IEffectTechnique> _technique;
    std::shared_ptr<content::IContentManager> _contentManager;
    std::shared_ptr<IRenderViewTouchManager> _touchManager;
    std::shared_ptr<RenderTargetManager> _renderTargetManager;

    scene::ShapeCollectorTable _collectors;
    std::shared_ptr<scene::IShapeCollector> _defaultCollector;

    Viewport _viewport;
    /// A rectangle that the view could not take whole for want of memory, taken at the next update.
    std::optional<base::toolkit::RectangleI> _owedViewport;
    /// A virtual viewport and a visibility that the view keeps, but that memory was too short to
    /// tell every listener of, told again at the next update.
    bool _owedVirtualViewport = false;
    bool _owedVisibility = false;
    Viewport _virtualViewport;
    math::Vector3d _referenceCenter;
    math::Matrix4d _referenceViewMatrix = math::Matrix4d::Identity();
    ClearBufferElements _clearBufferElements;
    std::map<graphics::effect::ViewEffectParameterType, math::Vector4f> _effectParameters;
    float _distancePerPixel = 0.0f;
    std::uint32_t _tickMilliseconds = 0;
    bool _needDrawing = false;
    /// Asked by the passes of this frame's drawing, which see the view as drawn; taken into
    /// `_needDrawing` once it is drawn.
    mutable bool _drawAgain = false;
    bool _techniqueAnnouncesOperations = false;
    std::string _labelLayerId;  ///< The label manager's foreground, as of the frame's start.
    bool _visible = true;
    bool _releasing = false;

    std::shared_ptr<scene::ICamera> _watchedCamera;
    base::event::Subscription _cameraMoved;
    base::event::Subscription _contentDelivered;
};

}  // namespace orvex::view
