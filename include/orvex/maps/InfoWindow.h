#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/Gui.h>
#include <orvex/maps/GuiComponents.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvex::maps {

struct InfoWindowDescription;

/// A callout that stands on a place of the map: a stretched body image, which carries the content
/// as its child, over a tail image whose bottom centre is the place. Its images and components are
/// sized in half-points, as `GuiComponents.h` says, and it keeps that size on the screen as the
/// camera moves. Made by `make`, it is only a description until it is added to the map's
/// `InfoWindowLayer`, which draws it from a later frame on, with no `show`. Changes to its images
/// and to `bodyOffset` reach the map with `updateGui`; `position` and `zOrder` at once. UI thread
/// only. Where memory runs short, it and its layer answer as a sprite GUI and its layer do
/// (`Gui.h`).
class InfoWindow final : public GuiBase {
public:
    /// A window of that name, in no layer, with no body, no tail and no position.
    static std::shared_ptr<InfoWindow> make(std::string name);

    /// It must be a stretched image (`imageStretch` set) or a button: a window without one is not
    /// shown, and the log says why. Set, the image is placed by its bottom centre and aligned to
    /// the top left, and its tree belongs to this window.
    const std::shared_ptr<GuiImage>& body() const;
    void setBody(std::shared_ptr<GuiImage> body);
    /// Absent for none. Set, it is placed by its bottom centre, and its tree belongs to this
    /// window.
    const std::shared_ptr<GuiImage>& tail() const;
    void setTail(std::shared_ptr<GuiImage> tail);

    /// Where the body stands from the tail, in half-points, as its images are sized: half a pixel
    /// on a screen of scale 1, one pixel on a screen of scale 2.
    const Point& bodyOffset() const;
    void setBodyOffset(const Point& offset);

    /// Absent until set: the window then stands at longitude 0, latitude 0. Setting it moves the
    /// window at once and ends a glide; setting nothing keeps the place.
    const std::optional<MapPoint>& position() const;
    void setPosition(const std::optional<MapPoint>& position);

    /// Shows the window and moves the camera over 300 ms just far enough to bring it into view.
    /// `callback` runs once the camera has arrived, also when it did not have to move, in the
    /// order of the map's camera callbacks. Nothing happens while the window is in no layer.
    void showWithAutoMove(std::function<void()> callback = {});

    /// Glides in a straight line to `position` over `duration` milliseconds, and then raises the
    /// move-end event with where it stopped. `position()` stays as it was, so that `updateGui`
    /// puts the window back there.
    void moveAt(const MapPoint& position, std::uint64_t duration);

    /// Searched in the body's content and then in the tail's; the two images are never found.
    GuiComponentPtr getChild(const std::string& componentId) const override;

    std::int64_t guiType() const override { return 1; }

    /// For the framework's own use: what the bridge reads when its command runs.
    std::shared_ptr<const InfoWindowDescription> description() const { return _description; }

private:
    struct Key {};

public:
    InfoWindow(Key, std::shared_ptr<InfoWindowDescription> description);

private:
    void doShow(const Link& link) override;
    void doHide(const Link& link) override;
    void update(const Link& link) override;
    void _sendZOrder(const Link& link) override;
    bool _askIsShow(const Link& link) const override;

    const std::shared_ptr<InfoWindowDescription> _description;
};

using InfoWindowPtr = std::shared_ptr<InfoWindow>;

/// The info windows of a map, by name. Get it from `GuiManager::infoWindowLayer`.
class InfoWindowLayer final : public std::enable_shared_from_this<InfoWindowLayer> {
public:
    /// For the framework's own use: the map's `GuiManager` makes its layer.
    InfoWindowLayer(std::shared_ptr<bridge::MapGuiManagerProtocol> manager,
                    const std::shared_ptr<ViewBase>& view);
    ~InfoWindowLayer();

    /// Whether the layer's windows are drawn. It asks the map; false once the map has gone.
    bool visible() const;
    /// Each window keeps its own showing.
    void setVisible(bool visible);

    /// Sends it to the map, which draws it from a later frame on: it needs no `show`. A window
    /// whose name the layer holds already is not added, and stays as it was. Where the map could
    /// not make it (memory ran short), the window leaves the layer in that frame: the layer no
    /// longer holds it, its calls reach no map, and adding it again makes it. One that the map
    /// refuses (a body that is not a stretched image) stays, for an update to mend.
    void addInfoWindow(const InfoWindowPtr& window);
    /// Removes the window that the layer holds under that window's name, whichever object it is.
    void removeInfoWindow(const InfoWindowPtr& window);
    void removeInfoWindow(const std::string& guiName);
    /// Null for a name that it does not hold.
    InfoWindowPtr getInfoWindow(const std::string& guiName) const;
    bool isInfoWindowExist(const std::string& guiName) const;
    /// In no particular order.
    std::vector<InfoWindowPtr> getAllInfoWindows() const;

    /// Removes them all, here and from the map.
    void clear();
    /// Lets them all go here, and tells the map nothing.
    void removeAllItems();

private:
    /// The view's name while the map exists.
    std::optional<std::string> _viewName() const;
    static void _detach(InfoWindow& window);
    /// Takes the info window of that name off the map, which holds it while this layer does not.
    void _removeFromMap(const std::string& name) const;

    std::map<std::string, InfoWindowPtr> _guiItems;
    const std::shared_ptr<bridge::MapGuiManagerProtocol> _manager;
    const std::weak_ptr<ViewBase> _view;
};

}  // namespace orvex::maps
