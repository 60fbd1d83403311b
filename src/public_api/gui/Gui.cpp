/*
 * Keeps a GUI's state in a description and tells the bridge's GUI manager about changes while the
 * GUI is linked to a view. Calls such as show and updateGui go through _whenLinked, which supplies
 * a link with the manager and view name, and SpriteGui turns each into the matching manager call.
 * Setters for origin, position, orientation and z-order store the value, send it, and put the old
 * one back if sending fails. In the other direction, the onGui methods pass the engine's taps,
 * animation changes and moves to event handlers first and then to the delegate.
 */
#include <orvex/maps/Gui.h>
#include <orvex/maps/ViewBase.h>

#include <functional>
#include <utility>

#include "public_api/values/GuiDescription.h"
#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapGuiManagerProtocol.h"

namespace orvex::maps {

namespace {

constexpr std::string_view kMainId = "main";

/// The bridge carries z-orders in 32 bits.
std::int32_t Low32(std::int64_t value) {
    // Keeps the low 32 bits and reads them as signed, so values outside the 32-bit range wrap
    // instead of being clamped: 4294967297 becomes 1, and 2147483648 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

GuiBase::GuiBase(std::shared_ptr<GuiDescription> description)
    : _description(std::move(description)) {}

GuiBase::~GuiBase() {
    _guiTappedEvent.removeAllHandlers();
    _guiAnimationEvent.removeAllHandlers();
    _guiMoveEvent.removeAllHandlers();
}

const std::string& GuiBase::name() const {
    return _description->name;
}

std::shared_ptr<bridge::MapGuiManagerProtocol> GuiBase::_linkedManager() const {
    // A link takes a view name, a living view and a living manager. SpriteGuiLayer sets these when
    // it adds the GUI and clears them when it detaches it. The result is an owning pointer, so the
    // manager lasts as long as the caller holds it.
    if (!_viewName || _view.expired()) {
        return nullptr;
    }
    return _manager.lock();
}

std::shared_ptr<bridge::MapGuiManagerProtocol> GuiBase::guiManager() const {
    return _linkedManager();
}

void GuiBase::show() {
    detail::DoOrDrop("GuiBase::show",
                     [this] { _whenLinked([this](const Link& link) { doShow(link); }); });
}

void GuiBase::hide() {
    detail::DoOrDrop("GuiBase::hide",
                     [this] { _whenLinked([this](const Link& link) { doHide(link); }); });
}

void GuiBase::updateGui() {
    detail::DoOrDrop("GuiBase::updateGui",
                     [this] { _whenLinked([this](const Link& link) { update(link); }); });
}

bool GuiBase::isShow() const {
    // Without a link the question is never asked, and the GUI counts as not shown.
    bool shown = false;
    detail::DoOrDrop("GuiBase::isShow",
                     [&] { _whenLinked([&](const Link& link) { shown = _askIsShow(link); }); });
    return shown;
}

std::int64_t GuiBase::zOrder() const {
    return _description->zOrder;
}

void GuiBase::setZOrder(std::int64_t zOrder) {
    if (zOrder == _description->zOrder) {
        return;
    }
    // Stored before sending because _sendZOrder reads the value back from the description. The old
    // value is kept so that a failed send can be undone, which also lets the same z-order be tried
    // again past the check above.
    const std::int64_t before = std::exchange(_description->zOrder, zOrder);
    if (!detail::Passed("GuiBase::setZOrder",
                        [this] { _whenLinked([this](const Link& link) { _sendZOrder(link); }); })) {
        _description->zOrder = before;
    }
}

GuiComponentPtr GuiBase::getChild(const std::string&) const {
    return nullptr;
}

template <class Method, class... Arguments>
void GuiBase::_tellDelegate(Method method, const Arguments&... arguments) {
    // The lock keeps the delegate alive for the length of the call; one that has already gone is
    // passed over.
    if (const auto delegate = _eventDelegate.lock()) {
        std::invoke(method, *delegate, *this, arguments...);
    }
}

// Each of these holds the GUI while it runs, since a handler may let it go.

void GuiBase::onGuiClicked(const std::string& componentId) {
    // Throws std::bad_weak_ptr unless a shared_ptr owns the GUI, as make() arranges. The pointer
    // must outlive the raise, because the delegate call after it still uses this object.
    const auto self = shared_from_this();
    _guiTappedEvent.raise({self, componentId});
    _tellDelegate(&GuiEventDelegate::guiDidTapped, componentId);
}

void GuiBase::onGuiAnimationStateChanged(const std::string& componentId, AnimationState state) {
    const auto self = shared_from_this();
    // The event takes the state before the component's ID, while the delegate's method takes them
    // the other way round.
    _guiAnimationEvent.raise({self, state, componentId});
    _tellDelegate(&GuiEventDelegate::guiAnimationStateDidChanged, componentId, state);
}

void GuiBase::onGuiMoveEvent(const MapPoint& position) {
    const auto self = shared_from_this();
    _guiMoveEvent.raise({self, position});
    _tellDelegate(&GuiEventDelegate::guiMoveDidStopped, position);
}

std::shared_ptr<SpriteGui> SpriteGui::make(std::string name) {
    return detail::AnswerOr(
        "SpriteGui::make",
        [&] {
            auto description = std::make_shared<SpriteGuiDescription>();
            description->name = std::move(name);
            description->main = std::make_shared<GuiLayout>(std::string(kMainId));
            description->main->setOrigin({2, 2});
            auto gui = std::make_shared<SpriteGui>(Key{}, std::move(description));
            // The layout can be given its root only now, once a shared_ptr to the finished GUI
            // exists; the constructor could not supply one.
            gui->main()->setRootGui(gui);
            return gui;
        },
        std::shared_ptr<SpriteGui>());
}

// The base gets a copy of the pointer before the member takes it over, bases being initialised
// first. Both then point at one description, so the name and z-order handled by GuiBase and the
// origin and position handled here belong to the same object.
SpriteGui::SpriteGui(Key, std::shared_ptr<SpriteGuiDescription> description)
    : GuiBase(description), _description(std::move(description)) {}

const std::shared_ptr<GuiLayout>& SpriteGui::main() const {
    return _description->main;
}

void SpriteGui::addChild(const GuiComponentPtr& component) {
    detail::DoOrDrop("SpriteGui::addChild", [&] { main()->addChild(component); });
}

GuiComponentPtr SpriteGui::getChild(const std::string& componentId) const {
    return main()->getChild(componentId);
}

LayoutArrangement SpriteGui::arrangement() const {
    return main()->arrangement();
}

void SpriteGui::setArrangement(LayoutArrangement arrangement) {
    main()->setArrangement(arrangement);
}

bool SpriteGui::showSplitLine() const {
    return main()->showSplitLine;
}

void SpriteGui::setShowSplitLine(bool show) {
    // Changes the main layout and sends nothing, as do the setters for the split line's color and
    // width and for the background. On a GUI already on the map, updateGui() is what hands the
    // changed description to the manager.
    main()->showSplitLine = show;
}

platform::Color SpriteGui::splitLineColor() const {
    return main()->splitLineColor;
}

void SpriteGui::setSplitLineColor(const platform::Color& color) {
    main()->splitLineColor = color;
}

std::int64_t SpriteGui::splitLineWidth() const {
    return main()->splitLineWidth;
}

void SpriteGui::setSplitLineWidth(std::int64_t width) {
    main()->splitLineWidth = width;
}

platform::Color SpriteGui::bgColor() const {
    return main()->bgColor;
}

void SpriteGui::setBgColor(const platform::Color& color) {
    main()->bgColor = color;
}

const GuiAlignment& SpriteGui::origin() const {
    return _description->origin;
}

void SpriteGui::setOrigin(const GuiAlignment& origin) {
    // Not kept where the map could not be told, so that the GUI says what the map shows.
    const auto before = _description->origin;
    // Unlike setZOrder, this does not compare with the old value first, so setting the same origin
    // again sends it again.
    _description->origin = origin;
    if (!detail::Passed("SpriteGui::setOrigin", [&] {
            _whenLinked([&](const Link& link) {
                link.manager.setSpriteGuiOrigin(name(), origin, link.viewName);
            });
        })) {
        _description->origin = before;
    }
}

const Point& SpriteGui::position() const {
    return _description->position;
}

void SpriteGui::setPosition(const Point& position) {
    // Not kept where the map could not be told, so that the GUI says what the map shows.
    const auto before = _description->position;
    _description->position = position;
    if (!detail::Passed("SpriteGui::setPosition", [&] {
            _whenLinked([&](const Link& link) {
                link.manager.setSpriteGuiPosition(name(), position, link.viewName);
            });
        })) {
        _description->position = before;
    }
}

double SpriteGui::orientation() const {
    return _description->orientation;
}

void SpriteGui::setOrientation(double orientation) {
    // Not kept where the map could not be told, so that the GUI says what the map shows.
    const auto before = _description->orientation;
    _description->orientation = orientation;
    if (!detail::Passed("SpriteGui::setOrientation", [&] {
            _whenLinked([&](const Link& link) {
                link.manager.setSpriteGuiOrientation(name(), orientation, link.viewName);
            });
        })) {
        _description->orientation = before;
    }
}

void SpriteGui::doShow(const Link& link) {
    link.manager.showSpriteGui(name(), link.viewName);
}

void SpriteGui::doHide(const Link& link) {
    link.manager.hideSpriteGui(name(), link.viewName);
}

void SpriteGui::update(const Link& link) {
    // Sends the whole description rather than single values. The updateMade callback comes from
    // the layer that added the GUI and is the same one its creation was given, so a failed update
    // is handled like a failed creation.
    link.manager.updateSpriteGui(_description, link.viewName, link.updateMade);
}

void SpriteGui::_sendZOrder(const Link& link) {
    // Only the value sent is cut to 32 bits; the description, and so zOrder(), keeps all 64.
    link.manager.setSpriteGuiZOrder(name(), Low32(zOrder()), link.viewName);
}

bool SpriteGui::_askIsShow(const Link& link) const {
    return link.manager.getSpriteGuiIsShow(name(), link.viewName);
}

}  // namespace orvex::maps
