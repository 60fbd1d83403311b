#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/LabelOptions.h>
#include <orvex/maps/LabelStyles.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"
#include "public_api/values/protocols/PoiKeyFrames.h"

namespace orvex::maps {
class Label;
}

namespace orvex::bridge {

/// The application's label layers, their POIs, and the styles that those share.
///
/// A layer type says which kind of layer an id names: `kLabelLayer`, or 1 for a layer of levels of
/// detail. Completions run on the UI thread, in a later frame unless an operation says otherwise;
/// for a view, layer or manager that has gone, they never run. Offsets are in pixels.
class MapLabelManagerProtocol : public ManagerProtocol {
public:
    /// A POI as an animator finds it: by its layer's id and its own.
    struct PoiKey {
        std::string layerID;
        std::string itemID;

        bool operator==(const PoiKey&) const = default;
    };

    static constexpr std::string_view kName = "MapLabelManagerProtocol";
    static constexpr std::int64_t kLabelLayer = 0;
    static constexpr std::int64_t kLodLabelLayer = 1;

    using Completion = std::function<void()>;
    /// Runs once an item's build has ended, with whether it was built. One whose build failed
    /// (memory ran short) is not kept: the layer forgets its id, which is free for a new item.
    using Built = std::function<void(bool built)>;
    /// The same for a batch: `built` tells, for each id of the batch by its place, whether its item
    /// was built.
    using BatchBuilt = std::function<void(std::span<const bool> built)>;

    /// Runs in the frame in which the engine has made a layer or an animator, and tells whether the
    /// engine holds one under its id: not where it could not be made (memory ran short), which the
    /// engine does not keep, so that the same id makes it again.
    using Made = std::function<void(bool made)>;

    // Layers.

    /// An id that a layer of either kind holds keeps it, and `made` hears true.
    virtual void createLabelLayer(const maps::LabelLayerOptions& options,
                                  const std::string& viewName, Made made) = 0;
    /// None removes every label layer.
    virtual void removeLabelLayer(const std::optional<std::string>& layerID,
                                  const std::string& viewName) = 0;
    virtual void clearAllLabelLayers(const std::string& viewName) = 0;
    virtual void clearAllExitTransitionLabels(const std::string& layerID,
                                              const std::string& viewName) = 0;
    virtual void setLabelLayerClickable(bool clickable, const std::string& layerID,
                                        const std::string& viewName) = 0;
    virtual void setLayerVisible(bool visible, const std::string& layerID, std::int64_t layerType,
                                 const std::string& viewName) = 0;
    /// True for an unknown layer type.
    virtual bool getLayerVisible(const std::string& layerID, std::int64_t layerType,
                                 const std::string& viewName) = 0;
    virtual void setLayerZOrder(std::int32_t zOrder, const std::string& layerID,
                                std::int64_t layerType, const std::string& viewName) = 0;
    virtual std::int32_t getLayerZOrder(const std::string& layerID, std::int64_t layerType,
                                        const std::string& viewName) = 0;
    /// Empties the layer; none empties every layer of that type.
    virtual void clearLabelLayerItems(const std::optional<std::string>& layerID,
                                      std::int64_t layerType, const std::string& viewName) = 0;
    virtual void showAllPois(const std::string& layerID, const std::string& viewName) = 0;
    virtual void hideAllPois(const std::string& layerID, const std::string& viewName) = 0;

    // Layers of levels of detail.

    /// As `createLabelLayer`.
    virtual void createLodLabelLayer(const maps::LodLabelLayerOptions& options,
                                     const std::string& viewName, Made made) = 0;
    /// None removes every such layer.
    virtual void removeLodLabelLayer(const std::optional<std::string>& layerID,
                                     const std::string& viewName) = 0;
    virtual void clearAllExitTransitionLodLabels(const std::string& layerID,
                                                 const std::string& viewName) = 0;
    virtual void setLodLabelLayerClickable(bool clickable, const std::string& layerID,
                                           const std::string& viewName) = 0;
    virtual void showAllLodPois(const std::string& layerID, const std::string& viewName) = 0;
    virtual void hideAllLodPois(const std::string& layerID, const std::string& viewName) = 0;

    // Styles.

    /// An id that is taken keeps its style.
    virtual void createPoiStyle(const std::vector<maps::PerLevelPoiStyle>& styles,
                                const std::string& styleID, const std::string& viewName) = 0;
    /// POIs that have it keep it.
    virtual void removePoiStyle(const std::string& styleID, const std::string& viewName) = 0;
    /// Also shows every badge of the new style.
    virtual void changePoiStyle(const std::string& poiID, const std::string& layerID,
                                std::int64_t layerType, const std::string& styleID, bool transition,
                                const std::string& viewName) = 0;
    virtual void changePoiText(const std::vector<maps::PoiText>& texts, const std::string& styleID,
                               const std::string& poiID, const std::string& layerID,
                               std::int64_t layerType, bool transition,
                               const std::string& viewName) = 0;

    // POIs. An id that the layer holds already keeps its POI, and its completion never runs.

    /// `completion` runs once the POI's build has ended.
    virtual void createPoi(const std::string& poiID, const maps::PoiOptions& options,
                           const maps::MapPoint& position, const std::string& layerID,
                           std::int64_t layerType, const std::string& viewName,
                           Built completion = {}) = 0;
    /// One POI for each position, with the id of the same index; too few ids make none. One
    /// completion, once the builds of all have ended.
    virtual void createPois(const std::vector<std::string>& poiIDs, const maps::PoiOptions& options,
                            const std::vector<maps::MapPoint>& positions,
                            const std::string& layerID, std::int64_t layerType,
                            const std::string& viewName, BatchBuilt completion = {}) = 0;
    /// The same with options of the same index.
    virtual void createPois(const std::vector<std::string>& poiIDs,
                            const std::vector<maps::PoiOptions>& options,
                            const std::vector<maps::MapPoint>& positions,
                            const std::string& layerID, std::int64_t layerType,
                            const std::string& viewName, BatchBuilt completion = {}) = 0;

    /// Shows them and their style's badges. With `autoMove` the camera brings each into view over
    /// 300 ms; with `callback` too, the view hears one camera callback for each, or `untaken` runs
    /// in its place (`CameraUntaken`).
    virtual void showPois(const std::vector<std::string>& poiIDs, const std::string& layerID,
                          std::int64_t layerType, bool autoMove, bool callback,
                          const std::string& viewName, CameraUntaken untaken) = 0;
    virtual void hidePois(const std::vector<std::string>& poiIDs, const std::string& layerID,
                          std::int64_t layerType, const std::string& viewName) = 0;
    /// From a label layer, `completion` runs at once when the command runs, found or not.
    virtual void removePoi(const std::string& poiID, const std::string& layerID,
                           std::int64_t layerType, const std::string& viewName,
                           Completion completion = {}) = 0;
    virtual void removePois(const std::vector<std::string>& poiIDs, const std::string& layerID,
                            std::int64_t layerType, const std::string& viewName,
                            Completion completion = {}) = 0;

    // A POI's properties. The getters answer zero, false or none for a POI that the engine lacks.

    virtual void setPoiPixelOffset(const maps::Point& offset, const std::string& poiID,
                                   const std::string& layerID, const std::string& viewName) = 0;
    virtual maps::Point getPoiPixelOffset(const std::string& poiID, const std::string& layerID,
                                          const std::string& viewName) = 0;
    virtual void setPoiRank(std::int64_t rank, const std::string& poiID, const std::string& layerID,
                            std::int64_t layerType, const std::string& viewName) = 0;
    virtual std::int64_t getPoiRank(const std::string& poiID, const std::string& layerID,
                                    std::int64_t layerType, const std::string& viewName) = 0;
    virtual void setPoiClickable(bool clickable, const std::string& poiID,
                                 const std::string& layerID, std::int64_t layerType,
                                 const std::string& viewName) = 0;
    virtual bool getPoiClickable(const std::string& poiID, const std::string& layerID,
                                 std::int64_t layerType, const std::string& viewName) = 0;
    virtual std::optional<maps::MapPoint> getPoiPosition(const std::string& poiID,
                                                         const std::string& layerID,
                                                         const std::string& viewName) = 0;
    /// In radians.
    virtual double getPoiOrientation(const std::string& poiID, const std::string& layerID,
                                     const std::string& viewName) = 0;
    virtual bool getPoiIsShow(const std::string& poiID, const std::string& layerID,
                              std::int64_t layerType, const std::string& viewName) = 0;

    // Texts along lines, in label layers. Their ids are the layer's own, apart from the POIs'.

    virtual void createWaveTextStyle(const std::vector<maps::PerLevelWaveTextStyle>& styles,
                                     const std::string& styleID, const std::string& viewName) = 0;
    virtual void changeWaveTextStyle(const std::string& waveTextID, const std::string& layerID,
                                     const std::string& styleID, const std::string& viewName) = 0;
    /// The line stays.
    virtual void changeWaveTextData(const std::string& text, const std::string& styleID,
                                    const std::string& layerID, const std::string& waveTextID,
                                    const std::string& viewName) = 0;
    /// The text starts hidden. `completion` runs once its build has ended.
    virtual void createWaveText(const maps::WaveTextOptions& options, const std::string& waveTextID,
                                const std::string& layerID, const std::string& viewName,
                                Built completion = {}) = 0;
    virtual void showWaveTexts(const std::vector<std::string>& waveTextIDs,
                               const std::string& layerID, const std::string& viewName) = 0;
    virtual void hideWaveTexts(const std::vector<std::string>& waveTextIDs,
                               const std::string& layerID, const std::string& viewName) = 0;
    virtual void showAllWaveTexts(const std::string& layerID, const std::string& viewName) = 0;
    virtual void hideAllWaveTexts(const std::string& layerID, const std::string& viewName) = 0;
    /// `completion` runs at once when the command runs, found or not.
    virtual void removeWaveText(const std::string& waveTextID, const std::string& layerID,
                                const std::string& viewName, Completion completion = {}) = 0;
    virtual void removeWaveTexts(const std::vector<std::string>& waveTextIDs,
                                 const std::string& layerID, const std::string& viewName,
                                 Completion completion = {}) = 0;
    virtual bool getWaveTextIsShow(const std::string& waveTextID, const std::string& layerID,
                                   const std::string& viewName) = 0;

    // Moves of a POI of a label layer. Durations are milliseconds, of which the engine keeps the
    // low 32 bits; angles are radians.

    virtual void movePoi(const std::string& poiID, const std::string& layerID,
                         const maps::MapPoint& at, std::uint64_t duration,
                         const std::string& viewName) = 0;
    virtual void rotatePoi(const std::string& poiID, const std::string& layerID, double angle,
                           std::uint64_t duration, const std::string& viewName) = 0;
    /// Along the path with rounded corners, keeping the POI's orientation.
    virtual void movePoi(const std::string& poiID, const std::string& layerID,
                         const std::vector<maps::MapPoint>& path, std::uint64_t duration,
                         float cornerRadius, float jumpThreshold, const std::string& viewName) = 0;
    /// The same, turning the POI along the path.
    virtual void moveAndRotatePoi(const std::string& poiID, const std::string& layerID,
                                  const std::vector<maps::MapPoint>& path, float baseRadian,
                                  std::uint64_t duration, float cornerRadius, float jumpThreshold,
                                  const std::string& viewName) = 0;
    /// Ends the moves of the POI.
    virtual void setPoiPosition(const maps::MapPoint& position, const std::string& poiID,
                                const std::string& layerID, const std::string& viewName) = 0;
    /// Ends the turns of the POI.
    virtual void setPoiOrientation(double orientation, const std::string& poiID,
                                   const std::string& layerID, const std::string& viewName) = 0;

    // Followers of a POI of a label layer, read from the POIs when the command runs. A share that
    // would make a POI follow itself, through any chain, is ignored.

    virtual void addPoiPositionShare(const std::shared_ptr<maps::Label>& leader,
                                     const std::shared_ptr<maps::Label>& follower,
                                     const std::string& viewName) = 0;
    virtual void removePoiPositionShare(const std::shared_ptr<maps::Label>& leader,
                                        const std::string& followerID,
                                        const std::string& viewName) = 0;
    virtual void addPoiTransformShare(const std::shared_ptr<maps::Label>& leader,
                                      const std::shared_ptr<maps::Label>& follower,
                                      const std::string& viewName) = 0;
    virtual void removePoiTransformShare(const std::shared_ptr<maps::Label>& leader,
                                         const std::string& followerID,
                                         const std::string& viewName) = 0;
    /// A shape type of 0 names a polygon of the layer, any other a polyline.
    virtual void addPoiTransformShare(const std::shared_ptr<maps::Label>& leader,
                                      const std::string& shapeID, std::int64_t shapeType,
                                      const std::string& shapeLayerID,
                                      const std::string& viewName) = 0;
    virtual void removePoiTransformShareWithShape(const std::shared_ptr<maps::Label>& leader,
                                                  const std::string& shapeID,
                                                  const std::string& viewName) = 0;

    // Badges: a POI's own, which are shown when added, and its style's.

    /// Adds and shows them, each of its picture. `added` hears, in the frame that ran it, whether
    /// the POI took them all: not where memory was too short for one of them or its picture, in
    /// which case the POI keeps none of them, so that the same addition makes them all. A POI that
    /// the engine does not hold takes nothing, and `added` hears true: that is the POI's own
    /// outcome.
    virtual void addBadges(const std::vector<maps::PoiBadge>& badges, const std::string& poiID,
                           const std::string& layerID, std::int64_t layerType,
                           const std::string& viewName, Made added) = 0;
    virtual void showBadges(const std::vector<std::string>& badgeIDs, const std::string& poiID,
                            const std::string& layerID, std::int64_t layerType,
                            const std::string& viewName) = 0;
    virtual void hideBadges(const std::vector<std::string>& badgeIDs, const std::string& poiID,
                            const std::string& layerID, std::int64_t layerType,
                            const std::string& viewName) = 0;
    virtual void removeBadges(const std::vector<std::string>& badgeIDs, const std::string& poiID,
                              const std::string& layerID, std::int64_t layerType,
                              const std::string& viewName) = 0;
    virtual void clearBadges(const std::string& poiID, const std::string& layerID,
                             std::int64_t layerType, const std::string& viewName) = 0;
    virtual void showStyleBadges(const std::string& poiID, const std::string& layerID,
                                 std::int64_t layerType, const std::string& badgeID,
                                 const std::string& viewName) = 0;
    virtual void hideStyleBadges(const std::string& poiID, const std::string& layerID,
                                 std::int64_t layerType, const std::string& badgeID,
                                 const std::string& viewName) = 0;
    virtual void showAllStyleBadges(const std::string& poiID, const std::string& layerID,
                                    std::int64_t layerType, const std::string& viewName) = 0;
    virtual void hideAllStyleBadges(const std::string& poiID, const std::string& layerID,
                                    std::int64_t layerType, const std::string& viewName) = 0;

    // POI animators, by id within a view. Made from copies of the effect's values; an id in use
    // keeps its animator. An unknown id reaches a stand-in that takes POIs and never starts.

    /// `pixelHeight` is in points. A play count of 0 plays once. `made` as for layers.
    virtual void createDropPoiAnimator(const std::string& animatorID,
                                       const maps::AnimationInterpolation& interpolation,
                                       std::uint64_t playCount, float pixelHeight, bool hideAtStop,
                                       bool removeAtStop, const std::string& viewName,
                                       Made made) = 0;
    /// Key frames play once, in order, whatever `playCount`. None make no animator, and `made`
    /// is not told.
    virtual void createKeyFramePoiAnimator(const std::string& animatorID,
                                           const PoiKeyFrames& keyFrames, std::uint64_t playCount,
                                           bool hideAtStop, bool removeAtStop, bool resetAtStop,
                                           const std::string& viewName, Made made) = 0;
    /// A running animator is stopped, and its completion runs.
    virtual void removePoiAnimator(const std::string& animatorID, const std::string& viewName) = 0;
    virtual void clearAllPoiAnimators(const std::string& viewName) = 0;
    /// Ignored while the animator runs. The POIs are found when the command runs; an unknown one
    /// is a stand-in that shows nothing.
    virtual void addPois(const std::vector<PoiKey>& pois, const std::string& animatorID,
                         const std::string& viewName) = 0;
    virtual void clearAllPoisInAnimator(const std::string& animatorID,
                                        const std::string& viewName) = 0;
    /// `completion` runs once the run that this start begins has stopped; never if the animator
    /// runs already or has no POIs.
    virtual void startAnimator(const std::string& animatorID, const std::string& viewName,
                               Completion completion) = 0;
    virtual void stopAnimator(const std::string& animatorID, const std::string& viewName) = 0;
    /// As the engine has it now: false until a start posted in this turn has run.
    virtual bool getIsStartAnimator(const std::string& animatorID, const std::string& viewName) = 0;
};

}  // namespace orvex::bridge
