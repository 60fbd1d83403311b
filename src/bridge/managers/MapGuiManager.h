/*
 * Implements `MapGuiManagerProtocol` on top of `APIManager`, whose constructors it takes over
 * unchanged. The overriding methods name their view by `viewName`, and the class adds no state of
 * its own per object, so what a call needs travels in its arguments. Calls that make something
 * report through `Made`, while `Completion` and `CameraUntaken` serve the animators and the camera
 * move. The private helpers gather the steps that several commands share, and the two public
 * converters turn the host's alignment and points into the engine's values.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/api/gui/LayoutInfo.h"
#include "bridge/APIManager.h"
#include "math/algebra/Vector2.h"
#include "public_api/values/protocols/MapGuiManagerProtocol.h"

namespace orvex::bridge {

/// Drives the engine's GUI manager of a view: the host's sprite GUIs, the two GUI layers, and the
/// view's compass, scale bar and logo. An operation on a GUI that the engine does not have changes
/// nothing, and a query about one answers false.
class MapGuiManager final : public APIManager, public MapGuiManagerProtocol {
public:
    using APIManager::APIManager;

    /// The engine's names of the host's GUIs.
    static constexpr std::string_view kSpritePrefix = "sg_";
    // Differs from the sprite prefix, so a sprite and an info window that the host both calls "a"
    // are "sg_a" and "iw_a" in the engine. Changing either prefix changes the ids that lookups
    // compare.
    static constexpr std::string_view kInfoWindowPrefix = "iw_";

    // `gui` may be null; then nothing is posted and `made` is not told. The description is shared
    // with the command and read when that runs, so it must not change in the meantime.
    void createSpriteGui(std::shared_ptr<const maps::SpriteGuiDescription> gui,
                         const std::string& viewName, Made made) override;
    // Rebuilds the sprite from the whole description and shows it, even if it was hidden. Values
    // set through the single setters last only if the description has them too.
    void updateSpriteGui(std::shared_ptr<const maps::SpriteGuiDescription> gui,
                         const std::string& viewName, Made made) override;
    void removeSpriteGui(const std::string& guiName, const std::string& viewName) override;
    void showSpriteGui(const std::string& guiName, const std::string& viewName) override;
    void hideSpriteGui(const std::string& guiName, const std::string& viewName) override;
    void setSpriteGuiZOrder(const std::string& guiName, std::int32_t zOrder,
                            const std::string& viewName) override;
    void setSpriteGuiOrigin(const std::string& guiName, const maps::GuiAlignment& origin,
                            const std::string& viewName) override;
    // `position` is in points. It is scaled when the command runs, with the reference scale of the
    // view that it then finds.
    void setSpriteGuiPosition(const std::string& guiName, const maps::Point& position,
                              const std::string& viewName) override;
    // The number is narrowed to float and not converted to another unit.
    void setSpriteGuiOrientation(const std::string& guiName, double orientation,
                                 const std::string& viewName) override;
    bool getSpriteGuiIsShow(const std::string& guiName, const std::string& viewName) override;

    void setSpriteGuiLayerVisible(bool visible, const std::string& viewName) override;
    bool getSpriteGuiLayerVisible(const std::string& viewName) override;
    void clearAllSprites(const std::string& viewName) override;
    void setInfoWindowLayerVisible(bool visible, const std::string& viewName) override;
    bool getInfoWindowLayerVisible(const std::string& viewName) override;
    void clearAllInfoWindows(const std::string& viewName) override;

    // Hides the bar and shows it again, also when it is visible already.
    void showScaleBar(const std::string& viewName) override;
    void hideScaleBar(const std::string& viewName) override;
    // `origin` and `offset` are applied by the same command, and the offset is in points.
    void setScaleBarPosition(const maps::GuiAlignment& origin, const maps::Point& offset,
                             const std::string& viewName) override;
    void setScaleBarAutoDisappear(bool autoDisappear, const std::string& viewName) override;
    void setScaleBarFadeInOutOptions(const maps::FadeInOutOptions& options,
                                     const std::string& viewName) override;
    void showCompass(const std::string& viewName) override;
    void hideCompass(const std::string& viewName) override;
    void setCompassPosition(const maps::GuiAlignment& origin, const maps::Point& offset,
                            const std::string& viewName) override;
    void setLogoPosition(const maps::GuiAlignment& origin, const maps::Point& offset,
                         const std::string& viewName) override;

    // For this command and the three after it, `guiType` 0 searches the sprite GUIs and any other
    // value the info windows. `componentID` has to name an animated image; a component of another
    // kind is left alone.
    void startAnimationBitmap(const std::string& componentID, const std::string& guiName,
                              std::int64_t guiType, const std::string& viewName) override;
    void stopAnimationBitmap(const std::string& componentID, const std::string& guiName,
                             std::int64_t guiType, const std::string& viewName) override;
    void resumeAnimationBitmap(const std::string& componentID, const std::string& guiName,
                               std::int64_t guiType, const std::string& viewName) override;
    void pauseAnimationBitmap(const std::string& componentID, const std::string& guiName,
                              std::int64_t guiType, const std::string& viewName) override;

    // `window` may be null, and then `made` is not told. A description that the engine refuses is
    // reported as made, because the host keeps that window and can mend it with
    // `updateInfoWindow`.
    void createInfoWindow(std::shared_ptr<const maps::InfoWindowDescription> window,
                          const std::string& viewName, Made made) override;
    void updateInfoWindow(std::shared_ptr<const maps::InfoWindowDescription> window,
                          const std::string& viewName, Made made) override;
    void removeInfoWindow(const std::string& guiName, const std::string& viewName) override;
    // `untaken` is used only if `autoMove` and `callback` are both true; otherwise it is dropped.
    void showInfoWindow(const std::string& guiName, bool autoMove, bool callback,
                        const std::string& viewName, CameraUntaken untaken) override;
    void hideInfoWindow(const std::string& guiName, const std::string& viewName) override;
    // `duration` counts milliseconds, of which the low 32 bits are used.
    void moveInfoWindow(const std::string& guiName, const maps::MapPoint& position,
                        std::uint64_t duration, const std::string& viewName) override;
    void setInfoWindowZOrder(const std::string& guiName, std::int32_t zOrder,
                             const std::string& viewName) override;
    void setInfoWindowPosition(const std::string& guiName, const maps::MapPoint& position,
                               const std::string& viewName) override;
    bool getInfoWindowIsShow(const std::string& guiName, const std::string& viewName) override;

    // `playCount` is cut to 32 bits and read as signed. `pixelHeight` is in points and is
    // multiplied by the view's reference scale.
    void createInfoWindowAnimator(const std::string& animatorID,
                                  const maps::AnimationInterpolation& interpolation,
                                  std::uint64_t playCount, float pixelHeight, bool hideAtStop,
                                  const std::string& viewName, Made made) override;
    void removeInfoWindowAnimator(const std::string& animatorID,
                                  const std::string& viewName) override;
    void clearAllInfoWindowAnimators(const std::string& viewName) override;
    // Takes the host's own names, without the prefix. They are resolved when the command runs, so
    // the windows need to exist by then and not yet at the call.
    void addInfoWindows(const std::vector<std::string>& guiNames, const std::string& animatorID,
                        const std::string& viewName) override;
    void clearAllInfoWindowsInAnimator(const std::string& animatorID,
                                       const std::string& viewName) override;
    // `completion` may be empty, and then the animator starts without one.
    void startAnimator(const std::string& animatorID, const std::string& viewName,
                       Completion completion) override;
    void stopAnimator(const std::string& animatorID, const std::string& viewName) override;
    // False also for an id that names no animator.
    bool getIsStartAnimator(const std::string& animatorID, const std::string& viewName) override;

    /// The engine's origin: vertical, then horizontal, each cut to 32 bits.
    static app::api::gui::LayoutInfo toLayoutInfo(const maps::GuiAlignment& origin);
    /// Points to the engine's half-points: times the reference scale.
    static math::Vector2f toScreenOffset(const maps::Point& offset, float referenceScale);

private:
    /// A task of `InfoWindowTasks` that makes a window: false where it refused the description.
    using WindowTask = bool (*)(const HostedView&, const maps::InfoWindowDescription&);

    /// Has `task` make the window in a later frame, and tells `made` whether the engine then
    /// holds a window of its name, or refused the description (which the host keeps, to mend).
    void _postWindow(std::shared_ptr<const maps::InfoWindowDescription> window,
                     const std::string& viewName, Made made, WindowTask task);

    /// Has `operation` run on the animated image of that ID in a GUI, if there is one.
    template <class Operation>
    void _onAnimation(const std::string& componentID, const std::string& guiName,
                      std::int64_t guiType, const std::string& viewName, Operation operation);
};

}  // namespace orvex::bridge
