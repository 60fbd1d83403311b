/*
 * Declares the label operations a host can ask for in a named view: layers, POIs, badges, texts
 * along a line, animators, and the sharing of position or transform between labels. Callers pass
 * string IDs, and each override takes a view name, so the same layer or POI ID is looked up within
 * the view that the call names. Changes return nothing and report through a callback where the
 * signature has one, while getters must produce their answer before returning. The non-virtual
 * members at the end serve the bridge itself: two lookups hand out engine labels, and two builders
 * turn public options into engine records.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/api/label/LabelData.h"
#include "bridge/APIManager.h"
#include "public_api/values/protocols/MapLabelManagerProtocol.h"

namespace orvex::app::api::label {
// Declaring the names is enough here because the two types appear only inside `shared_ptr` return
// types. Code that calls through the returned pointers has to include the full definitions.
class ILodPointLabel;
class IPolylineLabel;
}  // namespace orvex::app::api::label

namespace orvex::bridge {

/// Drives the engine's manager of the host's labels. Each change finds its view, manager and layer
/// once, when its command runs.
class MapLabelManager final : public APIManager, public MapLabelManagerProtocol {
public:
    using APIManager::APIManager;

    // Options, IDs and callbacks' companions arrive by const reference, which is good only until
    // the call returns. Work that runs later has to hold its own copies; `made` comes by value and
    // can be moved into that work.
    void createLabelLayer(const maps::LabelLayerOptions& options, const std::string& viewName,
                          Made made) override;
    // LOD layers have their own create, remove, clickable and show or hide-all methods, so these
    // take no `layerType`. The POI methods further down mostly share one signature and tell the
    // layer kinds apart by that number.
    void createLodLabelLayer(const maps::LodLabelLayerOptions& options, const std::string& viewName,
                             Made made) override;
    // The ID is optional, so "no ID" is distinct from an empty string: `std::nullopt` carries no
    // value, while "" is still a value. Test for presence before dereferencing.
    void removeLodLabelLayer(const std::optional<std::string>& layerID,
                             const std::string& viewName) override;
    void clearAllExitTransitionLodLabels(const std::string& layerID,
                                         const std::string& viewName) override;
    void setLodLabelLayerClickable(bool clickable, const std::string& layerID,
                                   const std::string& viewName) override;
    void showAllLodPois(const std::string& layerID, const std::string& viewName) override;
    void hideAllLodPois(const std::string& layerID, const std::string& viewName) override;
    // Takes an optional ID like its LOD counterpart, so a host's missing ID can reach this call
    // without being turned into some placeholder text first.
    void removeLabelLayer(const std::optional<std::string>& layerID,
                          const std::string& viewName) override;
    // With no layer ID in the signature, the view name is the only thing that limits what this
    // call reaches.
    void clearAllLabelLayers(const std::string& viewName) override;
    void clearAllExitTransitionLabels(const std::string& layerID,
                                      const std::string& viewName) override;
    void setLabelLayerClickable(bool clickable, const std::string& layerID,
                                const std::string& viewName) override;
    // `layerType` is a plain 64-bit integer, not an enum, so the compiler accepts numbers that
    // match no layer kind. The implementation has to deal with those at run time.
    void setLayerVisible(bool visible, const std::string& layerID, std::int64_t layerType,
                         const std::string& viewName) override;
    // A bool has no third value for "no such layer". A caller that must tell a hidden layer from
    // an unknown one needs another source for that.
    bool getLayerVisible(const std::string& layerID, std::int64_t layerType,
                         const std::string& viewName) override;
    // The order is 32 bits wide, unlike a POI's rank, which is 64. A value such as 3,000,000,000
    // fits a rank but exceeds the 2,147,483,647 limit here, so don't pass one into the other.
    void setLayerZOrder(std::int32_t zOrder, const std::string& layerID, std::int64_t layerType,
                        const std::string& viewName) override;
    std::int32_t getLayerZOrder(const std::string& layerID, std::int64_t layerType,
                                const std::string& viewName) override;
    // Both the ID and the type are passed because the ID may be absent; then `layerType` and the
    // view name are all that is left to select by.
    void clearLabelLayerItems(const std::optional<std::string>& layerID, std::int64_t layerType,
                              const std::string& viewName) override;
    void showAllPois(const std::string& layerID, const std::string& viewName) override;
    void hideAllPois(const std::string& layerID, const std::string& viewName) override;

    void createPoiStyle(const std::vector<maps::PerLevelPoiStyle>& styles,
                        const std::string& styleID, const std::string& viewName) override;
    void removePoiStyle(const std::string& styleID, const std::string& viewName) override;
    // The style ID comes after the layer type here, while `changePoiText` puts it before the POI
    // ID. These are all strings, so exchanged IDs still compile.
    void changePoiStyle(const std::string& poiID, const std::string& layerID,
                        std::int64_t layerType, const std::string& styleID, bool transition,
                        const std::string& viewName) override;
    // Order is style, POI, layer. When copying a call from `changePoiStyle`, reorder the IDs as
    // well, since the compiler can't tell one string from another.
    void changePoiText(const std::vector<maps::PoiText>& texts, const std::string& styleID,
                       const std::string& poiID, const std::string& layerID, std::int64_t layerType,
                       bool transition, const std::string& viewName) override;

    // The position is a public `MapPoint`, whereas `createLabelData` wants Web Mercator metres in
    // a `Vector2d`, so a conversion has to happen between the two.
    void createPoi(const std::string& poiID, const maps::PoiOptions& options,
                   const maps::MapPoint& position, const std::string& layerID,
                   std::int64_t layerType, const std::string& viewName, Built completion) override;
    // One set of options serves the whole batch, while IDs and positions come as separate lists.
    // The types don't tie their lengths together: three IDs with two positions still compile.
    void createPois(const std::vector<std::string>& poiIDs, const maps::PoiOptions& options,
                    const std::vector<maps::MapPoint>& positions, const std::string& layerID,
                    std::int64_t layerType, const std::string& viewName,
                    BatchBuilt completion) override;
    // This overload is chosen when the options are a vector, giving three parallel lists. Keep
    // them in the same order and of the same length, because the signature can't check either.
    void createPois(const std::vector<std::string>& poiIDs,
                    const std::vector<maps::PoiOptions>& options,
                    const std::vector<maps::MapPoint>& positions, const std::string& layerID,
                    std::int64_t layerType, const std::string& viewName,
                    BatchBuilt completion) override;
    // `autoMove` and `callback` are neighbouring bools, so exchanging them compiles without a
    // complaint. Name the values at the call site when changing this call.
    void showPois(const std::vector<std::string>& poiIDs, const std::string& layerID,
                  std::int64_t layerType, bool autoMove, bool callback, const std::string& viewName,
                  CameraUntaken untaken) override;
    void hidePois(const std::vector<std::string>& poiIDs, const std::string& layerID,
                  std::int64_t layerType, const std::string& viewName) override;
    void removePoi(const std::string& poiID, const std::string& layerID, std::int64_t layerType,
                   const std::string& viewName, Completion completion) override;
    // The whole list shares a single completion, which is handed no ID through this signature;
    // three removed POIs still mean one callback object passed in.
    void removePois(const std::vector<std::string>& poiIDs, const std::string& layerID,
                    std::int64_t layerType, const std::string& viewName,
                    Completion completion) override;

    // No `layerType` is passed, here or in the getters for offset, position and orientation, so
    // the caller can't choose a layer kind for these calls.
    void setPoiPixelOffset(const maps::Point& offset, const std::string& poiID,
                           const std::string& layerID, const std::string& viewName) override;
    // The return type can't express "unknown": a zero offset may be a real one, so the value alone
    // doesn't prove that the POI exists.
    maps::Point getPoiPixelOffset(const std::string& poiID, const std::string& layerID,
                                  const std::string& viewName) override;
    void setPoiRank(std::int64_t rank, const std::string& poiID, const std::string& layerID,
                    std::int64_t layerType, const std::string& viewName) override;
    std::int64_t getPoiRank(const std::string& poiID, const std::string& layerID,
                            std::int64_t layerType, const std::string& viewName) override;
    void setPoiClickable(bool clickable, const std::string& poiID, const std::string& layerID,
                         std::int64_t layerType, const std::string& viewName) override;
    bool getPoiClickable(const std::string& poiID, const std::string& layerID,
                         std::int64_t layerType, const std::string& viewName) override;
    // Being optional, the result keeps a missing position apart from a real point at the origin.
    // Check it before use; the neighbouring getters return plain values instead.
    std::optional<maps::MapPoint> getPoiPosition(const std::string& poiID,
                                                 const std::string& layerID,
                                                 const std::string& viewName) override;
    double getPoiOrientation(const std::string& poiID, const std::string& layerID,
                             const std::string& viewName) override;
    bool getPoiIsShow(const std::string& poiID, const std::string& layerID, std::int64_t layerType,
                      const std::string& viewName) override;

    // The badges are public descriptions; `createBadgeData` makes the engine's record of each from
    // the badge and the view name, as the picture is kept per view.
    void addBadges(const std::vector<maps::PoiBadge>& badges, const std::string& poiID,
                   const std::string& layerID, std::int64_t layerType, const std::string& viewName,
                   Made added) override;
    void showBadges(const std::vector<std::string>& badgeIDs, const std::string& poiID,
                    const std::string& layerID, std::int64_t layerType,
                    const std::string& viewName) override;
    void hideBadges(const std::vector<std::string>& badgeIDs, const std::string& poiID,
                    const std::string& layerID, std::int64_t layerType,
                    const std::string& viewName) override;
    void removeBadges(const std::vector<std::string>& badgeIDs, const std::string& poiID,
                      const std::string& layerID, std::int64_t layerType,
                      const std::string& viewName) override;
    void clearBadges(const std::string& poiID, const std::string& layerID, std::int64_t layerType,
                     const std::string& viewName) override;
    // The style-badge pair takes one badge ID, placed after the layer type, whereas `showBadges`
    // and `hideBadges` take a list of IDs placed first.
    void showStyleBadges(const std::string& poiID, const std::string& layerID,
                         std::int64_t layerType, const std::string& badgeID,
                         const std::string& viewName) override;
    void hideStyleBadges(const std::string& poiID, const std::string& layerID,
                         std::int64_t layerType, const std::string& badgeID,
                         const std::string& viewName) override;
    void showAllStyleBadges(const std::string& poiID, const std::string& layerID,
                            std::int64_t layerType, const std::string& viewName) override;
    void hideAllStyleBadges(const std::string& poiID, const std::string& layerID,
                            std::int64_t layerType, const std::string& viewName) override;

    void createWaveTextStyle(const std::vector<maps::PerLevelWaveTextStyle>& styles,
                             const std::string& styleID, const std::string& viewName) override;
    void changeWaveTextStyle(const std::string& waveTextID, const std::string& layerID,
                             const std::string& styleID, const std::string& viewName) override;
    // The ID order is style, layer, text, the reverse of `changeWaveTextStyle`, which takes text,
    // layer, style. Swapped IDs compile, so compare both signatures before editing a call.
    void changeWaveTextData(const std::string& text, const std::string& styleID,
                            const std::string& layerID, const std::string& waveTextID,
                            const std::string& viewName) override;
    // Unlike `createPoi`, the options come before the ID, and no layer type is taken.
    void createWaveText(const maps::WaveTextOptions& options, const std::string& waveTextID,
                        const std::string& layerID, const std::string& viewName,
                        Built completion) override;
    void showWaveTexts(const std::vector<std::string>& waveTextIDs, const std::string& layerID,
                       const std::string& viewName) override;
    void hideWaveTexts(const std::vector<std::string>& waveTextIDs, const std::string& layerID,
                       const std::string& viewName) override;
    void showAllWaveTexts(const std::string& layerID, const std::string& viewName) override;
    void hideAllWaveTexts(const std::string& layerID, const std::string& viewName) override;
    void removeWaveText(const std::string& waveTextID, const std::string& layerID,
                        const std::string& viewName, Completion completion) override;
    void removeWaveTexts(const std::vector<std::string>& waveTextIDs, const std::string& layerID,
                         const std::string& viewName, Completion completion) override;
    bool getWaveTextIsShow(const std::string& waveTextID, const std::string& layerID,
                           const std::string& viewName) override;
    // `playCount` is unsigned, so a host value of -1 would arrive as 18,446,744,073,709,551,615.
    // Check the sign before converting.
    void createDropPoiAnimator(const std::string& animatorID,
                               const maps::AnimationInterpolation& interpolation,
                               std::uint64_t playCount, float pixelHeight, bool hideAtStop,
                               bool removeAtStop, const std::string& viewName, Made made) override;
    // Takes one more stop flag than the drop animator, and the three sit side by side as hide,
    // remove, reset; their order is the only thing that distinguishes them.
    void createKeyFramePoiAnimator(const std::string& animatorID, const PoiKeyFrames& keyFrames,
                                   std::uint64_t playCount, bool hideAtStop, bool removeAtStop,
                                   bool resetAtStop, const std::string& viewName,
                                   Made made) override;
    void removePoiAnimator(const std::string& animatorID, const std::string& viewName) override;
    void clearAllPoiAnimators(const std::string& viewName) override;
    // There is no layer ID among the parameters, so whatever places each POI in its layer has to
    // come with its `PoiKey`.
    void addPois(const std::vector<PoiKey>& pois, const std::string& animatorID,
                 const std::string& viewName) override;
    // Needs an animator ID and concerns that animator's POIs; the similarly named
    // `clearAllPoiAnimators` takes just a view and concerns the animators themselves.
    void clearAllPoisInAnimator(const std::string& animatorID,
                                const std::string& viewName) override;
    void startAnimator(const std::string& animatorID, const std::string& viewName,
                       Completion completion) override;
    void stopAnimator(const std::string& animatorID, const std::string& viewName) override;
    bool getIsStartAnimator(const std::string& animatorID, const std::string& viewName) override;

    // This overload takes a single destination. The path overload has seven parameters against
    // five here, so the compiler separates them by count as well as by type.
    void movePoi(const std::string& poiID, const std::string& layerID, const maps::MapPoint& at,
                 std::uint64_t duration, const std::string& viewName) override;
    void rotatePoi(const std::string& poiID, const std::string& layerID, double angle,
                   std::uint64_t duration, const std::string& viewName) override;
    void movePoi(const std::string& poiID, const std::string& layerID,
                 const std::vector<maps::MapPoint>& path, std::uint64_t duration,
                 float cornerRadius, float jumpThreshold, const std::string& viewName) override;
    // `baseRadian` sits before `duration`, where `movePoi` has the duration directly after the
    // path. Numbers convert silently: passing 1000 and then 0.5 makes the angle 1000 and truncates
    // the duration to 0.
    void moveAndRotatePoi(const std::string& poiID, const std::string& layerID,
                          const std::vector<maps::MapPoint>& path, float baseRadian,
                          std::uint64_t duration, float cornerRadius, float jumpThreshold,
                          const std::string& viewName) override;
    // Takes no duration, unlike `movePoi`, and puts the new value ahead of the IDs, as the other
    // setters do.
    void setPoiPosition(const maps::MapPoint& position, const std::string& poiID,
                        const std::string& layerID, const std::string& viewName) override;
    // A double, like the result of `getPoiOrientation`, so a value read there can be written back
    // without losing precision; the float `baseRadian` above would round it.
    void setPoiOrientation(double orientation, const std::string& poiID, const std::string& layerID,
                           const std::string& viewName) override;

    // Leader and follower have the same type, so swapping them compiles and reverses the roles.
    void addPoiPositionShare(const std::shared_ptr<maps::Label>& leader,
                             const std::shared_ptr<maps::Label>& follower,
                             const std::string& viewName) override;
    // The follower is named by ID, so a caller can end the share without still holding that label;
    // the leader is still passed as a label.
    void removePoiPositionShare(const std::shared_ptr<maps::Label>& leader,
                                const std::string& followerID,
                                const std::string& viewName) override;
    void addPoiTransformShare(const std::shared_ptr<maps::Label>& leader,
                              const std::shared_ptr<maps::Label>& follower,
                              const std::string& viewName) override;
    void removePoiTransformShare(const std::shared_ptr<maps::Label>& leader,
                                 const std::string& followerID,
                                 const std::string& viewName) override;
    // Overloads the label version by taking a shape's ID, type and layer ID in place of a follower
    // label. The shape is thus looked up by name, and the caller needs no shape object.
    void addPoiTransformShare(const std::shared_ptr<maps::Label>& leader,
                              const std::string& shapeID, std::int64_t shapeType,
                              const std::string& shapeLayerID,
                              const std::string& viewName) override;
    // Can't be another `removePoiTransformShare` overload: a leader followed by two strings is
    // already that method's parameter list, and parameter names don't distinguish overloads.
    void removePoiTransformShareWithShape(const std::shared_ptr<maps::Label>& leader,
                                          const std::string& shapeID,
                                          const std::string& viewName) override;

    /// The POI now, as a task would find it: for a label layer, its stand-in when the layer or the
    /// POI is unknown. Null for another layer type, or a view or manager that is missing.
    std::shared_ptr<app::api::label::ILodPointLabel> getPointLabel(const std::string& poiID,
                                                                   const std::string& layerID,
                                                                   std::int64_t layerType,
                                                                   const std::string& viewName);

    /// A text along a line now, as a task would find it: the layer's stand-in when the layer or the
    /// text is unknown. Null for a view or manager that is missing.
    std::shared_ptr<app::api::label::IPolylineLabel> getPolylineLabel(const std::string& waveTextID,
                                                                      const std::string& layerID,
                                                                      const std::string& viewName);

    /// The engine's record of a POI, without its style. `position` is in Web Mercator metres.
    static app::api::label::PointLabelData createLabelData(const maps::PoiOptions& options,
                                                           const std::string& poiID,
                                                           const math::Vector2d& position);

    /// The engine's record of a badge, with its picture as the view keeps it.
    app::api::label::BadgeData createBadgeData(const maps::PoiBadge& badge,
                                               const std::string& viewName) const;
};

}  // namespace orvex::bridge
