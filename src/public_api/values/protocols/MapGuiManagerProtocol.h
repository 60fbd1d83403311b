#pragma once

#include <orvex/maps/Animation.h>
#include <orvex/maps/Coordinates.h>
#include <orvex/maps/GuiComponents.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "public_api/values/GuiDescription.h"
#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::maps {
struct InfoWindowDescription;
}

namespace orvex::bridge {

/// A view's GUI: the host's sprite GUIs and info windows, their two layers, and the view's own
/// compass, scale bar and logo. The engine knows a sprite GUI by its name after "sg_", an info
/// window by its name after "iw_", so the two kinds may share names. A GUI type of 0 names a sprite
/// GUI, any other value an info window.
///
/// Screen positions and offsets are in points; the engine takes them at the reference scale.
class MapGuiManagerProtocol : public ManagerProtocol {
public:
    static constexpr std::string_view kName = "MapGuiManagerProtocol";

    using Completion = std::function<void()>;

    /// Runs in the frame in which the engine has made a GUI or an animator, and tells whether the
    /// engine holds one under its name or id: not where it could not be made (memory ran short),
    /// which the engine does not keep, so that the same call makes it again.
    using Made = std::function<void(bool made)>;

    // Sprite GUIs. Creation and update read the description when the engine gets to them, in a
    // later frame, so what changes before then is what appears. Both show the GUI.

    /// `made` hears, in the frame that ran it, whether the engine holds the GUI: not where it
    /// could not be made (memory ran short), which the engine does not keep, so that the same GUI
    /// makes it again.
    virtual void createSpriteGui(std::shared_ptr<const maps::SpriteGuiDescription> gui,
                                 const std::string& viewName, Made made) = 0;
    /// Builds the GUI again from its whole description, with its z-order; creates it if missing.
    /// Where memory is too short to convert the description, the old GUI stays. `made` hears, in
    /// the frame that ran it, whether the engine holds a GUI of that name after it: not where the
    /// new one could not be made once the old one was taken away, so that the host's side does
    /// not keep as made what the engine no longer holds.
    virtual void updateSpriteGui(std::shared_ptr<const maps::SpriteGuiDescription> gui,
                                 const std::string& viewName, Made made) = 0;
    virtual void removeSpriteGui(const std::string& guiName, const std::string& viewName) = 0;
    /// These change nothing for a name that no sprite GUI has.
    virtual void showSpriteGui(const std::string& guiName, const std::string& viewName) = 0;
    virtual void hideSpriteGui(const std::string& guiName, const std::string& viewName) = 0;
    virtual void setSpriteGuiZOrder(const std::string& guiName, std::int32_t zOrder,
                                    const std::string& viewName) = 0;
    virtual void setSpriteGuiOrigin(const std::string& guiName, const maps::GuiAlignment& origin,
                                    const std::string& viewName) = 0;
    virtual void setSpriteGuiPosition(const std::string& guiName, const maps::Point& position,
                                      const std::string& viewName) = 0;
    /// Radians, about the screen's normal.
    virtual void setSpriteGuiOrientation(const std::string& guiName, double orientation,
                                         const std::string& viewName) = 0;
    /// False for a name that no sprite GUI has.
    virtual bool getSpriteGuiIsShow(const std::string& guiName, const std::string& viewName) = 0;

    // The two layers. Hiding one hides its GUIs, which keep their own showing.

    virtual void setSpriteGuiLayerVisible(bool visible, const std::string& viewName) = 0;
    virtual bool getSpriteGuiLayerVisible(const std::string& viewName) = 0;
    virtual void clearAllSprites(const std::string& viewName) = 0;
    virtual void setInfoWindowLayerVisible(bool visible, const std::string& viewName) = 0;
    virtual bool getInfoWindowLayerVisible(const std::string& viewName) = 0;
    virtual void clearAllInfoWindows(const std::string& viewName) = 0;

    // The view's own. Each is made when first asked for.

    /// Shows the scale bar afresh, even if it is shown.
    virtual void showScaleBar(const std::string& viewName) = 0;
    virtual void hideScaleBar(const std::string& viewName) = 0;
    virtual void setScaleBarPosition(const maps::GuiAlignment& origin, const maps::Point& offset,
                                     const std::string& viewName) = 0;
    /// Whether the scale bar shows only for a while after a zoom.
    virtual void setScaleBarAutoDisappear(bool autoDisappear, const std::string& viewName) = 0;
    virtual void setScaleBarFadeInOutOptions(const maps::FadeInOutOptions& options,
                                             const std::string& viewName) = 0;
    virtual void showCompass(const std::string& viewName) = 0;
    virtual void hideCompass(const std::string& viewName) = 0;
    virtual void setCompassPosition(const maps::GuiAlignment& origin, const maps::Point& offset,
                                    const std::string& viewName) = 0;
    virtual void setLogoPosition(const maps::GuiAlignment& origin, const maps::Point& offset,
                                 const std::string& viewName) = 0;

    // Animated images. These find the animated image `componentID` in the named GUI and play,
    // stop, resume or pause it; the GUI reports the new state through its animation events.

    virtual void startAnimationBitmap(const std::string& componentID, const std::string& guiName,
                                      std::int64_t guiType, const std::string& viewName) = 0;
    virtual void stopAnimationBitmap(const std::string& componentID, const std::string& guiName,
                                     std::int64_t guiType, const std::string& viewName) = 0;
    virtual void resumeAnimationBitmap(const std::string& componentID, const std::string& guiName,
                                       std::int64_t guiType, const std::string& viewName) = 0;
    virtual void pauseAnimationBitmap(const std::string& componentID, const std::string& guiName,
                                      std::int64_t guiType, const std::string& viewName) = 0;

    // Info windows, by the names of their items. A change to a name that the view does not hold
    // changes nothing, and a query about one answers false.

    /// The description is read when the command runs. A window is shown as it is made; one whose
    /// body is not a stretched image is refused with a warning. `made` as for a sprite GUI, but a
    /// refused description hears true: the host keeps that window, which an update may mend.
    virtual void createInfoWindow(std::shared_ptr<const maps::InfoWindowDescription> window,
                                  const std::string& viewName, Made made) = 0;
    /// Makes the window anew from its description, shown and with its z-order; makes it if the
    /// view has none of that name. A refused description leaves the old window, as does one that
    /// memory is too short to convert. `made` as for the update of a sprite GUI; a refused
    /// description hears true, as on creation.
    virtual void updateInfoWindow(std::shared_ptr<const maps::InfoWindowDescription> window,
                                  const std::string& viewName, Made made) = 0;
    virtual void removeInfoWindow(const std::string& guiName, const std::string& viewName) = 0;
    /// With `autoMove`, first pans the camera over 300 ms so that the window comes into view; with
    /// `callback` too, the map hears `onCameraCallback` once, also when nothing had to move, or
    /// `untaken` runs in its place (`CameraUntaken`).
    virtual void showInfoWindow(const std::string& guiName, bool autoMove, bool callback,
                                const std::string& viewName, CameraUntaken untaken) = 0;
    virtual void hideInfoWindow(const std::string& guiName, const std::string& viewName) = 0;
    /// Glides in a straight line over `duration` milliseconds; the map hears `onGuiMoveEvent` on
    /// arrival.
    virtual void moveInfoWindow(const std::string& guiName, const maps::MapPoint& position,
                                std::uint64_t duration, const std::string& viewName) = 0;
    virtual void setInfoWindowZOrder(const std::string& guiName, std::int32_t zOrder,
                                     const std::string& viewName) = 0;
    /// At once, ending a glide.
    virtual void setInfoWindowPosition(const std::string& guiName, const maps::MapPoint& position,
                                       const std::string& viewName) = 0;
    virtual bool getInfoWindowIsShow(const std::string& guiName, const std::string& viewName) = 0;

    // Info-window animators, by id within a view. Made from copies of the effect's values; an id
    // in use keeps its animator. An unknown id reaches a stand-in that never starts.

    /// A drop from `pixelHeight` points above the windows' places. A play count of 0 plays once.
    virtual void createInfoWindowAnimator(const std::string& animatorID,
                                          const maps::AnimationInterpolation& interpolation,
                                          std::uint64_t playCount, float pixelHeight,
                                          bool hideAtStop, const std::string& viewName,
                                          Made made) = 0;
    /// A running animator is stopped, and its completion runs.
    virtual void removeInfoWindowAnimator(const std::string& animatorID,
                                          const std::string& viewName) = 0;
    virtual void clearAllInfoWindowAnimators(const std::string& viewName) = 0;
    /// By the names of their items, in order; ignored while the animator runs. A name that the
    /// view does not hold is a stand-in that shows nothing.
    virtual void addInfoWindows(const std::vector<std::string>& guiNames,
                                const std::string& animatorID, const std::string& viewName) = 0;
    virtual void clearAllInfoWindowsInAnimator(const std::string& animatorID,
                                               const std::string& viewName) = 0;
    /// `completion` runs once the run that this start begins has stopped, after its last play or
    /// a stop; never if the animator runs already or has no windows. After a run the animator has
    /// no windows.
    virtual void startAnimator(const std::string& animatorID, const std::string& viewName,
                               Completion completion) = 0;
    virtual void stopAnimator(const std::string& animatorID, const std::string& viewName) = 0;
    /// As the engine has it now: false until a start posted in this turn has run.
    virtual bool getIsStartAnimator(const std::string& animatorID, const std::string& viewName) = 0;
};

}  // namespace orvex::bridge
