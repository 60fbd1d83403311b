/*
 * Keeps and places two camera-facing panels of a panorama, a picture that can be tapped and a
 * plate with a name. `setOption` only stores a description; `_doInitialize` turns it into a
 * component tree under the panel, so a change made after that waits for the next build.
 * `updateViewTransform` hands the current view transform to the renderables of the mesh and asks
 * for a frame. `_doRelease` takes the tree down and drops the raw pointers gathered while building
 * it.
 */
#include "app/api/gui/WayscapeGuis.h"

#include "app/IAppEngine.h"
#include "app/api/gui/Sprite.h"
#include "app/api/gui/component/GuiComponentBase.h"
#include "graphics/renderable/IRenderable.h"
#include "scene/mesh/IMesh.h"

namespace orvex::app::api::gui {

using graphics::effect::EffectParameterType;

namespace {

constexpr std::uint32_t kRoadNameTextSize = 30;
constexpr std::uint32_t kRoadNameColor = 0x222222FFu;
constexpr std::uint32_t kRoadNameStroke = 2;
constexpr std::uint32_t kRoadNameStrokeColor = 0xDEDEDEFFu;
constexpr std::uint32_t kRoadNameBackground = 0xFFFFFF00u;
constexpr std::int32_t kRoadNamePadding = 10;

const LayoutInfo kCentred{Vertical::Center, Horizontal::Center};

/// Every renderable draws at the shape's place, turned and scaled as the view transform says.
void placeBillboard(GuiBase& panel, scene::IMesh& mesh, float scale) {
    const IGui::ViewTransform& transform = panel.getViewTransform();
    // The anchor is scaled by the display scale, while the transform's own scale is passed on as
    // it is: an anchor of (10, 4) at a display scale of 2 becomes (20, 8).
    const math::Vector2f anchor = transform.anchor * scale;
    const math::Vector4f turn(transform.orientation.x, transform.orientation.y,
                              transform.orientation.z, transform.orientation.w);
    for (const auto& renderable : mesh.getRenderables()) {
        // The first two values, the translation, stay zero because the panel shape already gives
        // the place.
        renderable->setParameter(EffectParameterType::PixelTranslationScale,
                                 {0.0f, 0.0f, transform.scale.x, transform.scale.y});
        renderable->setParameter(EffectParameterType::PixelAnchor,
                                 {anchor.x, anchor.y, 1.0f, 1.0f});
        renderable->setParameter(EffectParameterType::PixelRotation, turn);
    }
}

GuiBase::Component buildRoot(GuiBase& panel, const builder::Data& content,
                             std::vector<component::GuiComponentBase*>& clickables) {
    // Emptied even when there is no content, so that pointers from an earlier tree are not kept.
    // Without content, as when `setOption` was never called, nothing is added to the panel and the
    // root is null.
    clickables.clear();
    if (!content) {
        return nullptr;
    }
    GuiBase::Component root = content->build(&panel, clickables);
    panel.addRootComponent(root);
    return root;
}

}  // namespace

void WayscapeMarkerGui::setOption(
    const std::shared_ptr<image::ImageData>& image,
    const std::shared_ptr<base::event::EventDelegate>& clickListener) {
    auto content = std::make_shared<builder::BitmapData>();
    content->image = image;
    content->alignment = kCentred;
    _content = std::move(content);
    _clickListener = clickListener;
}

void WayscapeMarkerGui::_doInitialize() {
    _root = buildRoot(*this, _content, _clickables);
}

void WayscapeMarkerGui::_doRelease() {
    // The member is emptied before the release, so a repeated call finds null and does nothing,
    // while the local pointer keeps the root alive until `release` returns.
    if (const Component root = std::exchange(_root, nullptr)) {
        root->release();
    }
    _clickables.clear();
}

void WayscapeMarkerGui::_doClickable() {
    ListenToWidgets(_clickables, getRootComponents(), _clickListener, true);
}

void WayscapeMarkerGui::_doUnclickable() {
    ListenToWidgets(_clickables, getRootComponents(), _clickListener, false);
}

void WayscapeMarkerGui::updateViewTransform() {
    if (_shape) {
        placeBillboard(*this, _getMesh(), getDisplayScale());
        _engine->needDrawing();
    }
}

void WayscapeRoadNameGui::setOption(const std::string& name) {
    // Kept apart from the label so that `getRoadName` gives the whole name even when the plate
    // shows it cut short.
    _name = name;
    auto content = std::make_shared<builder::TextLabelData>();
    content->padding.left = kRoadNamePadding;
    content->padding.top = kRoadNamePadding;
    content->padding.bottom = kRoadNamePadding;
    content->alignment = kCentred;
    content->text.text = name;
    content->maxWidth = kMaxNameWidth;
    geometry::font::TextFormat& format = content->text.format;
    format.size = kRoadNameTextSize;
    format.color = image::Color(kRoadNameColor);
    format.stroke = kRoadNameStroke;
    format.strokeColor = image::Color(kRoadNameStrokeColor);
    format.backgroundColor = image::Color(kRoadNameBackground);
    _content = std::move(content);
}

void WayscapeRoadNameGui::_doInitialize() {
    _root = buildRoot(*this, _content, _clickables);
}

void WayscapeRoadNameGui::_doRelease() {
    if (const Component root = std::exchange(_root, nullptr)) {
        root->release();
    }
    _clickables.clear();
}

void WayscapeRoadNameGui::updateViewTransform() {
    if (_shape) {
        placeBillboard(*this, _getMesh(), getDisplayScale());
        _engine->needDrawing();
    }
}

}  // namespace orvex::app::api::gui
