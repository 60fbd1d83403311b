/*
 * Implements an info window made of a body image, a tail image, an offset and a position, all kept
 * in one shared description, together with the calls that show, hide, move and update it on the
 * map. Changes to the images and the offset are only stored, and update hands the whole
 * description to the engine; setPosition tells the engine itself. Engine calls work on a Link,
 * which carries the manager and the view's name. InfoWindowLayer supplies these to the window when
 * it is added and takes them away when it leaves.
 */
#include <orvex/maps/InfoWindow.h>
#include <orvex/maps/ViewBase.h>

#include "public_api/values/InfoWindowDescription.h"
#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapGuiManagerProtocol.h"

namespace orvex::maps {

namespace {

/// The bottom centre of an image stands on the point that places it.
constexpr GuiAlignment kBottomCentre{.vAlign = 2, .hAlign = 1};
constexpr GuiAlignment kTopLeft{.vAlign = 0, .hAlign = 0};

}  // namespace

// The window has to be owned by a shared_ptr, because setBody and setTail hand out
// weak_from_this(), which would be empty otherwise. The answer is null if the window could not be
// made.
std::shared_ptr<InfoWindow> InfoWindow::make(std::string name) {
    return detail::AnswerOr(
        "InfoWindow::make",
        [&] {
            auto description = std::make_shared<InfoWindowDescription>();
            description->name = std::move(name);
            return std::make_shared<InfoWindow>(Key{}, std::move(description));
        },
        std::shared_ptr<InfoWindow>());
}

// The base class is initialised before the member, so it gets a copy of the pointer and the member
// takes the original. Both then refer to the same description.
InfoWindow::InfoWindow(Key, std::shared_ptr<InfoWindowDescription> description)
    : GuiBase(description), _description(std::move(description)) {}

const std::shared_ptr<GuiImage>& InfoWindow::body() const {
    return _description->body;
}

// A null body is accepted and takes the current one out. Nothing is sent from here.
void InfoWindow::setBody(std::shared_ptr<GuiImage> body) {
    _description->body = std::move(body);
    if (const auto& image = _description->body) {
        image->setOrigin(kBottomCentre);
        image->setAlign(kTopLeft);
        // Weak, because the window already owns the image through its description, and a strong
        // pointer back would keep both alive for good.
        image->setRootGui(weak_from_this());
    }
}

const std::shared_ptr<GuiImage>& InfoWindow::tail() const {
    return _description->tail;
}

// Works as setBody does, except that the tail keeps the alignment it came with.
void InfoWindow::setTail(std::shared_ptr<GuiImage> tail) {
    _description->tail = std::move(tail);
    if (const auto& image = _description->tail) {
        image->setOrigin(kBottomCentre);
        image->setRootGui(weak_from_this());
    }
}

const Point& InfoWindow::bodyOffset() const {
    return _description->bodyOffset;
}

void InfoWindow::setBodyOffset(const Point& offset) {
    _description->bodyOffset = offset;
}

const std::optional<MapPoint>& InfoWindow::position() const {
    return _description->position;
}

// An empty position is ignored, so it cannot be used to clear one. For a window that is in no
// layer yet, the position waits in the description, which addInfoWindow later gives to the engine.
void InfoWindow::setPosition(const std::optional<MapPoint>& position) {
    if (!position) {
        return;
    }
    // Not kept where the map could not be told, so that the window says where the map shows it.
    if (detail::Passed("InfoWindow::setPosition", [&] {
            _whenLinked([&](const Link& link) {
                link.manager.setInfoWindowPosition(name(), *position, link.viewName);
            });
        })) {
        _description->position = *position;
    }
}

void InfoWindow::showWithAutoMove(std::function<void()> callback) {
    const auto view = this->view();
    // Declared outside the guarded part so that, after a failure, it shows whether the view had
    // already taken the callback. It can only be filled when view is set, which is why view needs
    // no test of its own below.
    std::function<void()> untaken;
    if (!detail::Passed("InfoWindow::showWithAutoMove",
                        [&] {
                            _whenLinked([&](const Link& link) {
                                if (view) {
                                    untaken = view->_awaitCamera(std::move(callback));
                                }
                                link.manager.showInfoWindow(name(), true, bool(untaken),
                                                            link.viewName, untaken);
                            });
                        }) &&
        untaken) {
        // Nothing was sent: the callback would run at the end of another move.
        view->_forgetCamera();
    }
}

// Sends the target to the engine without writing it to the description, unlike setPosition.
void InfoWindow::moveAt(const MapPoint& position, std::uint64_t duration) {
    detail::DoOrDrop("InfoWindow::moveAt", [&] {
        _whenLinked([&](const Link& link) {
            link.manager.moveInfoWindow(name(), position, duration, link.viewName);
        });
    });
}

// Searches the body before the tail, and below each image's child before the child itself. If an
// id occurs in both images, the body's component is found. The ids of the two images themselves
// are not compared.
GuiComponentPtr InfoWindow::getChild(const std::string& componentId) const {
    for (const auto& image : {_description->body, _description->tail}) {
        const GuiComponentPtr child = image ? image->child() : nullptr;
        if (!child) {
            continue;
        }
        if (auto found = child->getChild(componentId)) {
            return found;
        }
        if (child->componentId() == componentId) {
            return child;
        }
    }
    return nullptr;
}

// The same engine call as in showWithAutoMove, with both flags false and an empty callback, so no
// camera move is waited for.
void InfoWindow::doShow(const Link& link) {
    link.manager.showInfoWindow(name(), false, false, link.viewName, {});
}

void InfoWindow::doHide(const Link& link) {
    link.manager.hideInfoWindow(name(), link.viewName);
}

// The outcome goes to updateMade, which the layer fills with the same callback that it uses for
// creating the window.
void InfoWindow::update(const Link& link) {
    link.manager.updateInfoWindow(_description, link.viewName, link.updateMade);
}

void InfoWindow::_sendZOrder(const Link& link) {
    link.manager.setInfoWindowZOrder(name(), static_cast<std::int32_t>(zOrder()), link.viewName);
}

bool InfoWindow::_askIsShow(const Link& link) const {
    return link.manager.getInfoWindowIsShow(name(), link.viewName);
}

}  // namespace orvex::maps
