/*
 * Supplies an engine made of mocks: structs that implement the manager protocols, and a bridge
 * that creates them, owns them and hands them out by protocol name. A test sets expectations on
 * the bridge's reference members. The code under test asks the bridge for a name, receives the
 * same object as a base pointer, and its calls land on those expectations, which must be in place
 * before it runs. Google Mock checks for unmet expectations when a mock is destroyed, which
 * happens along with the bridge unless someone else still holds the mock.
 */
#pragma once

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <string>

#include "public_api/values/protocols/MapCameraManagerProtocol.h"
#include "public_api/values/protocols/MapDimScreenManagerProtocol.h"
#include "public_api/values/protocols/MapGlobalAttributeManagerProtocol.h"
#include "public_api/values/protocols/MapLabelManagerProtocol.h"
#include "public_api/values/protocols/MapMultitouchNavigationManagerProtocol.h"
#include "public_api/values/protocols/MapRouteManagerProtocol.h"
#include "public_api/values/protocols/MapSystemLayerManagerProtocol.h"
#include "public_api/values/protocols/MapTrackingManagerProtocol.h"
#include "public_api/values/protocols/MapVectorShapeManagerProtocol.h"
#include "public_api/values/protocols/MapViewInfoManagerProtocol.h"
#include "public_api/values/protocols/PanoramaManagerProtocol.h"
#include "public_api/values/protocols/PanoramaViewInfoManagerProtocol.h"
#include "support/api_values/MockGuiManager.h"

// The public API knows the bridge only by its protocols, so these stand in for the whole engine.

namespace orvex::test {

using Name = const std::string&;
using WeakView = std::weak_ptr<bridge::ViewChangeDelegate>;

// Name, here and in the mocks below, is a reference to the caller's string, so an action that
// keeps it beyond the call must copy it. A mocked method receives calls made through the protocol
// only where its name and parameter types equal those of the virtual method, so a change to a
// protocol has to be repeated here.
struct MockCameraManager : bridge::MapCameraManagerProtocol {
    MockCameraManager();
    ~MockCameraManager() override;

    // CameraUntaken is the last parameter of all three methods that take it here. SaveArg and
    // similar actions count from zero, so its index is 3 in this method, 4 in the animated one and
    // 2 in resetOrientation.
    MOCK_METHOD(void, moveCameraWithCameraUpdate,
                (const maps::CameraUpdate&, Name, bool, bridge::CameraUntaken));
    MOCK_METHOD(void, animateCameraWithCameraUpdate,
                (const maps::CameraUpdate&, const maps::CameraAnimationOptions&, Name, bool,
                 bridge::CameraUntaken));
    MOCK_METHOD(void, resetOrientation, (Name, bool, bridge::CameraUntaken));
    MOCK_METHOD(void, enableBackToNorthDuringAutoElevationAnimation, (bool, Name));
    MOCK_METHOD(void, setAnimationEnabled, (bool, Name));
    MOCK_METHOD(bridge::Vector3, getCameraPosition, (Name));
    MOCK_METHOD(bridge::EulerAngle, getCameraOrientation, (Name));
    MOCK_METHOD(double, getRotationAngle, (Name));
    MOCK_METHOD(double, getTiltAngle, (Name));
    // An expected call without an action returns the type's default: false here, 0 for the angles
    // above. A test whose outcome hangs on the answer should therefore give it with WillOnce or
    // WillRepeatedly.
    MOCK_METHOD(bool, canShowArea,
                (const maps::AreaRect&, const maps::Rect&, std::int64_t, double, float, Name));
    MOCK_METHOD(double, getHeightAtLevel, (std::int64_t, bool, Name));
    MOCK_METHOD(std::int64_t, getZoomLevelofMapView, (Name));
    MOCK_METHOD(bridge::Vector3, getTargetPoint, (Name));
    // Both integers have the same type, so exchanging them still compiles. Different values in the
    // expectation, such as 10 and 20, reveal a swap.
    MOCK_METHOD(maps::MapPoint, getMapPoint, (Name, std::int64_t, std::int64_t));
};

struct MockNavigationManager : bridge::MapMultitouchNavigationManagerProtocol {
    MockNavigationManager();
    ~MockNavigationManager() override;

    // MockPanoramaManager has a method of the same name and parameters. The two are separate
    // objects, and an expectation set on one does not cover a call that reaches the other.
    MOCK_METHOD(void, setGestureEnable, (bool, maps::GestureType, Name));
    MOCK_METHOD(void, enableFixedCenterPoint, (maps::GestureType, Name));
    MOCK_METHOD(void, disableFixedCenterPoint, (maps::GestureType, Name));
};

struct MockAttributeManager : bridge::MapGlobalAttributeManagerProtocol {
    MockAttributeManager();
    ~MockAttributeManager() override;

    // The scale is a float; a value that went through arithmetic is better matched with FloatEq or
    // FloatNear than by plain equality.
    MOCK_METHOD(void, setBuildingScale, (float, Name));
    MOCK_METHOD(float, getBuildingScale, (Name));
};

struct MockViewInfoManager : bridge::MapViewInfoManagerProtocol {
    MockViewInfoManager();
    ~MockViewInfoManager() override;

    // With no action set the result is nullopt, which differs from a name that is present but
    // empty. A test of the latter has to return an empty string explicitly.
    MOCK_METHOD(std::optional<std::string>, getViewInfoName, (Name));
    MOCK_METHOD(void, changeViewInfoWithAppName, (Name, Name, Name, bool));
    MOCK_METHOD(void, setVisible, (bool, Name));
    MOCK_METHOD(bool, isVisible, (Name));
    MOCK_METHOD(bool, isFocused, (Name));
    MOCK_METHOD(void, forceRefresh, (Name));
    // The delegate arrives as a weak pointer, so neither the call nor a saved copy keeps it alive,
    // and an action has to lock it and handle null. Weak pointers have no equality operator, so an
    // expectation takes a wildcard or a matcher that locks. The name is the first argument here
    // but the last in setVirtualViewport.
    MOCK_METHOD(void, setViewport, (Name, const maps::Rect&, WeakView));
    MOCK_METHOD(void, setVirtualViewport, (const maps::EdgeInsets&, WeakView, Name));
    MOCK_METHOD(base::toolkit::RectangleI, getViewport, (Name));
    MOCK_METHOD(base::toolkit::RectangleI, getVirtualViewport, (Name));
    MOCK_METHOD(math::Vector2d, getVirtualViewportCenter, (Name));
    MOCK_METHOD(void, showOverlay, (Name, Name));
    MOCK_METHOD(void, hideOverlay, (Name, Name));
    MOCK_METHOD(std::int64_t, getMinLevel, (Name));
    MOCK_METHOD(std::int64_t, getMaxLevel, (Name));
    MOCK_METHOD(std::int64_t, getCameraMinLevel, (Name));
    MOCK_METHOD(void, setShowTileGrid, (bool, Name));
};

struct MockSystemLayerManager : bridge::MapSystemLayerManagerProtocol {
    MockSystemLayerManager();
    ~MockSystemLayerManager() override;

    MOCK_METHOD(void, showTileLabelLayers, (Name));
    MOCK_METHOD(void, hideTileLabelLayers, (Name));
    MOCK_METHOD(void, setLabelLayersClickable, (bool, Name));
    // Without an action the list comes back empty, which is also how a test can present a view
    // with no languages.
    MOCK_METHOD(std::vector<std::string>, getSupportedLanguages, (Name));
    MOCK_METHOD(void, setLabelLanguage, (Name, Name));
    MOCK_METHOD(void, setLabelScale, (maps::PoiScaleType, Name));
};

// The largest of the mocks, covering layers, wave texts, points of interest, their badges and
// animators. Many methods take several strings in a row, which the compiler cannot tell apart, so
// expectations catch an exchanged pair only if every string in the test is different. Some names
// are overloaded, and the expectation's arguments must then pick out one of the overloads.
struct MockLabelManager : bridge::MapLabelManagerProtocol {
    MockLabelManager();
    ~MockLabelManager() override;

    MOCK_METHOD(void, createLabelLayer, (const maps::LabelLayerOptions&, Name, Made));
    // The optional lets a call with nullopt be told from one with an empty id. A plain string in
    // the expectation matches only an optional that holds that string.
    MOCK_METHOD(void, removeLabelLayer, (const std::optional<std::string>&, Name));
    MOCK_METHOD(void, clearAllLabelLayers, (Name));
    MOCK_METHOD(void, clearAllExitTransitionLabels, (Name, Name));
    MOCK_METHOD(void, setLabelLayerClickable, (bool, Name, Name));
    // The new value comes first in the setters and is absent in the getters, which moves the other
    // arguments by one: the integer is at index 2 here and at index 1 in getLayerVisible.
    MOCK_METHOD(void, setLayerVisible, (bool, Name, std::int64_t, Name));
    MOCK_METHOD(bool, getLayerVisible, (Name, std::int64_t, Name));
    MOCK_METHOD(void, setLayerZOrder, (std::int32_t, Name, std::int64_t, Name));
    MOCK_METHOD(std::int32_t, getLayerZOrder, (Name, std::int64_t, Name));
    MOCK_METHOD(void, clearLabelLayerItems,
                (const std::optional<std::string>&, std::int64_t, Name));
    MOCK_METHOD(void, showAllPois, (Name, Name));
    MOCK_METHOD(void, hideAllPois, (Name, Name));
    // Overloaded with the path version below. This one takes five arguments and a single point,
    // the other seven and a list of points, so the argument count alone selects the method. An
    // expectation written without an argument list would be ambiguous.
    MOCK_METHOD(void, movePoi, (Name, Name, const maps::MapPoint&, std::uint64_t, Name));
    MOCK_METHOD(void, rotatePoi, (Name, Name, double, std::uint64_t, Name));
    MOCK_METHOD(void, movePoi,
                (Name, Name, const std::vector<maps::MapPoint>&, std::uint64_t, float, float,
                 Name));
    MOCK_METHOD(void, moveAndRotatePoi,
                (Name, Name, const std::vector<maps::MapPoint>&, float, std::uint64_t, float, float,
                 Name));
    MOCK_METHOD(void, setPoiPosition, (const maps::MapPoint&, Name, Name, Name));
    MOCK_METHOD(void, setPoiOrientation, (double, Name, Name, Name));
    MOCK_METHOD(void, addPoiPositionShare,
                (const std::shared_ptr<maps::Label>&, const std::shared_ptr<maps::Label>&, Name));
    MOCK_METHOD(void, removePoiPositionShare, (const std::shared_ptr<maps::Label>&, Name, Name));
    MOCK_METHOD(void, addPoiTransformShare,
                (const std::shared_ptr<maps::Label>&, const std::shared_ptr<maps::Label>&, Name));
    MOCK_METHOD(void, removePoiTransformShare, (const std::shared_ptr<maps::Label>&, Name, Name));
    // The second form of this name takes five arguments where the first takes three, and
    // identifies the other party by strings and an integer instead of a label pointer. Label
    // pointers in the first form compare by address, so an expectation needs the very same object,
    // not an equal one.
    MOCK_METHOD(void, addPoiTransformShare,
                (const std::shared_ptr<maps::Label>&, Name, std::int64_t, Name, Name));
    MOCK_METHOD(void, removePoiTransformShareWithShape,
                (const std::shared_ptr<maps::Label>&, Name, Name));
    MOCK_METHOD(void, createWaveTextStyle,
                (const std::vector<maps::PerLevelWaveTextStyle>&, Name, Name));
    MOCK_METHOD(void, changeWaveTextStyle, (Name, Name, Name, Name));
    // Five strings in a row: with all of them set to the same text an expectation would accept any
    // order.
    MOCK_METHOD(void, changeWaveTextData, (Name, Name, Name, Name, Name));
    MOCK_METHOD(void, createWaveText, (const maps::WaveTextOptions&, Name, Name, Name, Built));
    MOCK_METHOD(void, showWaveTexts, (const std::vector<std::string>&, Name, Name));
    MOCK_METHOD(void, hideWaveTexts, (const std::vector<std::string>&, Name, Name));
    MOCK_METHOD(void, showAllWaveTexts, (Name, Name));
    MOCK_METHOD(void, hideAllWaveTexts, (Name, Name));
    // The mock does not run the function it is given. A test that needs the removal to finish
    // calls it from an action, InvokeArgument<3> both here and in removeWaveTexts. InvokeArgument
    // on an empty std::function throws std::bad_function_call.
    MOCK_METHOD(void, removeWaveText, (Name, Name, Name, std::function<void()>));
    MOCK_METHOD(void, removeWaveTexts,
                (const std::vector<std::string>&, Name, Name, std::function<void()>));
    MOCK_METHOD(bool, getWaveTextIsShow, (Name, Name, Name));
    MOCK_METHOD(void, createLodLabelLayer, (const maps::LodLabelLayerOptions&, Name, Made));
    MOCK_METHOD(void, removeLodLabelLayer, (const std::optional<std::string>&, Name));
    MOCK_METHOD(void, clearAllExitTransitionLodLabels, (Name, Name));
    MOCK_METHOD(void, setLodLabelLayerClickable, (bool, Name, Name));
    MOCK_METHOD(void, showAllLodPois, (Name, Name));
    MOCK_METHOD(void, hideAllLodPois, (Name, Name));
    MOCK_METHOD(void, createPoiStyle, (const std::vector<maps::PerLevelPoiStyle>&, Name, Name));
    MOCK_METHOD(void, removePoiStyle, (Name, Name));
    MOCK_METHOD(void, changePoiStyle, (Name, Name, std::int64_t, Name, bool, Name));
    MOCK_METHOD(void, changePoiText,
                (const std::vector<maps::PoiText>&, Name, Name, Name, std::int64_t, bool, Name));
    MOCK_METHOD(void, createPoi,
                (Name, const maps::PoiOptions&, const maps::MapPoint&, Name, std::int64_t, Name,
                 Built));
    MOCK_METHOD(void, createPois,
                (const std::vector<std::string>&, const maps::PoiOptions&,
                 const std::vector<maps::MapPoint>&, Name, std::int64_t, Name, BatchBuilt));
    // Both overloads take seven arguments and differ only in the second, one set of options for
    // all or a list of them. A bare wildcard in that place fits both and does not compile; a typed
    // one, such as testing::A<const std::vector<maps::PoiOptions>&>(), decides between them.
    MOCK_METHOD(void, createPois,
                (const std::vector<std::string>&, const std::vector<maps::PoiOptions>&,
                 const std::vector<maps::MapPoint>&, Name, std::int64_t, Name, BatchBuilt));
    MOCK_METHOD(void, showPois,
                (const std::vector<std::string>&, Name, std::int64_t, bool, bool, Name,
                 bridge::CameraUntaken));
    MOCK_METHOD(void, hidePois, (const std::vector<std::string>&, Name, std::int64_t, Name));
    // The completion is at index 4 both here and in removePois, because the latter replaces the
    // single id by a list in the same place.
    MOCK_METHOD(void, removePoi, (Name, Name, std::int64_t, Name, Completion));
    MOCK_METHOD(void, removePois,
                (const std::vector<std::string>&, Name, std::int64_t, Name, Completion));
    MOCK_METHOD(void, setPoiPixelOffset, (const maps::Point&, Name, Name, Name));
    MOCK_METHOD(maps::Point, getPoiPixelOffset, (Name, Name, Name));
    MOCK_METHOD(void, setPoiRank, (std::int64_t, Name, Name, std::int64_t, Name));
    MOCK_METHOD(std::int64_t, getPoiRank, (Name, Name, std::int64_t, Name));
    MOCK_METHOD(void, setPoiClickable, (bool, Name, Name, std::int64_t, Name));
    MOCK_METHOD(bool, getPoiClickable, (Name, Name, std::int64_t, Name));
    MOCK_METHOD(std::optional<maps::MapPoint>, getPoiPosition, (Name, Name, Name));
    MOCK_METHOD(double, getPoiOrientation, (Name, Name, Name));
    MOCK_METHOD(bool, getPoiIsShow, (Name, Name, std::int64_t, Name));
    MOCK_METHOD(void, addBadges,
                (const std::vector<maps::PoiBadge>&, Name, Name, std::int64_t, Name, Made));
    MOCK_METHOD(void, showBadges,
                (const std::vector<std::string>&, Name, Name, std::int64_t, Name));
    MOCK_METHOD(void, hideBadges,
                (const std::vector<std::string>&, Name, Name, std::int64_t, Name));
    MOCK_METHOD(void, removeBadges,
                (const std::vector<std::string>&, Name, Name, std::int64_t, Name));
    MOCK_METHOD(void, clearBadges, (Name, Name, std::int64_t, Name));
    MOCK_METHOD(void, showStyleBadges, (Name, Name, std::int64_t, Name, Name));
    MOCK_METHOD(void, hideStyleBadges, (Name, Name, std::int64_t, Name, Name));
    MOCK_METHOD(void, showAllStyleBadges, (Name, Name, std::int64_t, Name));
    // Unlike the key frame version, which has three flags in a row, this one has a float and two
    // flags after the duration-sized integer. The last parameter is at index 7 in both.
    MOCK_METHOD(void, createDropPoiAnimator,
                (Name, const maps::AnimationInterpolation&, std::uint64_t, float, bool, bool, Name,
                 Made));
    MOCK_METHOD(void, createKeyFramePoiAnimator,
                (Name, const bridge::PoiKeyFrames&, std::uint64_t, bool, bool, bool, Name, Made));
    MOCK_METHOD(void, removePoiAnimator, (Name, Name));
    MOCK_METHOD(void, clearAllPoiAnimators, (Name));
    MOCK_METHOD(void, addPois, (const std::vector<PoiKey>&, Name, Name));
    MOCK_METHOD(void, clearAllPoisInAnimator, (Name, Name));
    MOCK_METHOD(void, startAnimator, (Name, Name, Completion));
    MOCK_METHOD(void, stopAnimator, (Name, Name));
    MOCK_METHOD(bool, getIsStartAnimator, (Name, Name));
    MOCK_METHOD(void, hideAllStyleBadges, (Name, Name, std::int64_t, Name));
};

using Ids = const std::vector<std::string>&;

// Layers, styles and routes are mocked separately, so the mock keeps no state: after
// setLayerVisible with true, getLayerVisible still returns false unless the test says otherwise.
// The same holds for the z orders.
struct MockRouteManager : bridge::MapRouteManagerProtocol {
    MockRouteManager();
    ~MockRouteManager() override;

    using Segments = const std::vector<maps::RouteSegment>&;
    MOCK_METHOD(void, createRouteLayer, (Name, std::int32_t, Name, Made));
    MOCK_METHOD(void, removeRouteLayer, (Name, Name));
    MOCK_METHOD(void, setLayerVisible, (bool, Name, Name));
    MOCK_METHOD(bool, getLayerVisible, (Name, Name));
    MOCK_METHOD(void, createRouteStyleSet,
                (const std::vector<maps::RouteStyle>&, const std::vector<maps::RoutePattern>&, Name,
                 Name));
    MOCK_METHOD(void, changeRouteStyle, (Name, Segments, Name, Name, Name));
    // Built is named through the protocol, whose name is in scope without its namespace because
    // the struct derives from it. It is at index 5, before the final name, whereas
    // createRouteLayer has its Made at the very end, index 3.
    MOCK_METHOD(void, createRoute,
                (Name, Name, std::int32_t, Segments, Name, MapRouteManagerProtocol::Built, Name));
    // Ids refers to the caller's vector, so an action that saves the argument must store a vector,
    // not a reference. ElementsAre checks ids in order, UnorderedElementsAre in any order.
    MOCK_METHOD(void, removeRoutes, (Ids, Name, Callback, Name));
    MOCK_METHOD(void, clearAllRoutes, (Name, Name));
    MOCK_METHOD(void, showRoutes, (Ids, Name, Name));
    MOCK_METHOD(void, hideRoutes, (Ids, Name, Name));
    MOCK_METHOD(bool, getRouteIsShow, (Name, Name, Name));
    MOCK_METHOD(void, setRouteZOrder, (Name, std::int32_t, Name, Name));
    MOCK_METHOD(std::int32_t, getRouteZOrder, (Name, Name, Name));
};

using bridge::ShapeCompletion;
using bridge::ShapesBuilt;

// Calls about single shapes and about lists of them carry an integer beside the ids, which the dim
// screen mock's counterparts lack. Map shapes and plain shapes have methods of their own, so an
// expectation on createMapPolygonShapes is not met by createPolygonShapes.
struct MockVectorShapeManager : bridge::MapVectorShapeManagerProtocol {
    MockVectorShapeManager();
    ~MockVectorShapeManager() override;

    MOCK_METHOD(void, createShapeLayer, (Name, std::int32_t, std::int64_t, Name, Made));
    MOCK_METHOD(void, removeShapeLayer, (Name, Name));
    MOCK_METHOD(void, setShapeLayerVisible, (bool, Name, Name));
    MOCK_METHOD(bool, getShapeLayerVisible, (Name, Name));
    MOCK_METHOD(void, showAllPolygonShapes, (Name, Name));
    MOCK_METHOD(void, hideAllPolygonShapes, (Name, Name));
    MOCK_METHOD(void, showAllPolylineShapes, (Name, Name));
    MOCK_METHOD(void, hideAllPolylineShapes, (Name, Name));
    MOCK_METHOD(void, showAllShapes, (Name, Name));
    MOCK_METHOD(void, hideAllShapes, (Name, Name));
    MOCK_METHOD(void, createPolygonStyleSet, (const std::vector<maps::PolygonStyle>&, Name, Name));
    MOCK_METHOD(void, createPolylineStyleSet,
                (const std::vector<maps::PolylineStyle>&, Name, std::int64_t, Name));
    MOCK_METHOD(void, changeMapPolygonStyle,
                (Name, const std::vector<maps::MapPolygon>&, Name, Name, Name));
    MOCK_METHOD(void, changePolygonStyle,
                (Name, const std::vector<maps::Polygon>&, Name, Name, Name));
    MOCK_METHOD(void, changeMapPolylineStyle,
                (Name, const std::vector<maps::MapPolyline>&, Name, Name, Name));
    MOCK_METHOD(void, changePolylineStyle,
                (Name, const std::vector<maps::Polyline>&, Name, Name, Name));
    // The four creating methods share one layout: ids, options, a name, the callback at index 3
    // and a last name. The ids and the options are separate lists, so a test should check the
    // sizes of both.
    MOCK_METHOD(void, createMapPolygonShapes,
                (Ids, const std::vector<maps::MapPolygonShapeOptions>&, Name, ShapesBuilt, Name));
    MOCK_METHOD(void, createPolygonShapes,
                (Ids, const std::vector<maps::PolygonShapeOptions>&, Name, ShapesBuilt, Name));
    MOCK_METHOD(void, createMapPolylineShapes,
                (Ids, const std::vector<maps::MapPolylineShapeOptions>&, Name, ShapesBuilt, Name));
    MOCK_METHOD(void, createPolylineShapes,
                (Ids, const std::vector<maps::PolylineShapeOptions>&, Name, ShapesBuilt, Name));
    MOCK_METHOD(void, removeShapes, (Ids, std::int64_t, Name, ShapeCompletion, Name));
    MOCK_METHOD(void, clearAllShapes, (Name, Name));
    MOCK_METHOD(void, showShapes, (Ids, std::int64_t, Name, Name));
    MOCK_METHOD(void, hideShapes, (Ids, std::int64_t, Name, Name));
    MOCK_METHOD(bool, getShapeIsShow, (Name, std::int64_t, Name, Name));
    // Three strings follow the integer here, while getShapePosition has one string before it and
    // two after. The position is the first argument when set and the result when read.
    MOCK_METHOD(void, setShapePosition, (const maps::MapPoint&, std::int64_t, Name, Name, Name));
    MOCK_METHOD(void, setShapeOrientation, (double, std::int64_t, Name, Name, Name));
    MOCK_METHOD(maps::MapPoint, getShapePosition, (Name, std::int64_t, Name, Name));
    MOCK_METHOD(double, getShapeOrientation, (Name, std::int64_t, Name, Name));
    MOCK_METHOD(void, createShapeAnimator,
                (Name, const maps::AnimationInterpolation&, std::uint64_t,
                 const std::vector<maps::WaveAnimationData>&, bool, Name, Made));
    MOCK_METHOD(void, removeShapeAnimator, (Name, Name));
    MOCK_METHOD(void, clearAllShapeAnimators, (Name));
    // The members of an animator are given as ShapeKey values here, not as plain ids, so a matcher
    // has to look at the elements as keys.
    MOCK_METHOD(void, addMapPolygonShapes, (const std::vector<ShapeKey>&, Name, Name));
    MOCK_METHOD(void, addPolygonShapes, (const std::vector<ShapeKey>&, Name, Name));
    MOCK_METHOD(void, addMapPolylineShapes, (const std::vector<ShapeKey>&, Name, Name));
    MOCK_METHOD(void, addPolylineShapes, (const std::vector<ShapeKey>&, Name, Name));
    MOCK_METHOD(void, clearAllShapesInAnimator, (Name, Name));
    MOCK_METHOD(void, startAnimator, (Name, Name, bridge::ShapeAnimatorCompletion));
    MOCK_METHOD(void, stopAnimator, (Name, Name));
    MOCK_METHOD(bool, getIsStartAnimator, (Name, Name));
    MOCK_METHOD(void, setHideAtStop, (bool, Name, Name));
};

// Repeats many method names of the vector shape mock with shorter parameter lists. For instance
// showShapes takes ids, an integer and two names there, but ids and one name here. An expectation
// copied from one mock to the other needs its arguments cut to fit.
struct MockDimScreenManager : bridge::MapDimScreenManagerProtocol {
    MockDimScreenManager();
    ~MockDimScreenManager() override;

    MOCK_METHOD(void, setDimScreenEnabled, (bool, Name));
    MOCK_METHOD(void, setDimColor, (const maps::Color&, Name));
    MOCK_METHOD(void, setDimScreenCover, (std::int64_t, Name));
    MOCK_METHOD(void, createPolygonStyleSet, (const std::vector<maps::PolygonStyle>&, Name, Name));
    MOCK_METHOD(void, changeMapPolygonStyle,
                (Name, const std::vector<maps::MapPolygon>&, Name, Name));
    MOCK_METHOD(void, changePolygonStyle, (Name, const std::vector<maps::Polygon>&, Name, Name));
    // One name fewer than in the vector shape mock puts the callback at index 2 instead of 3; in
    // removeShapes it is at index 1.
    MOCK_METHOD(void, createMapPolygonShapes,
                (Ids, const std::vector<maps::MapPolygonShapeOptions>&, ShapesBuilt, Name));
    MOCK_METHOD(void, createPolygonShapes,
                (Ids, const std::vector<maps::PolygonShapeOptions>&, ShapesBuilt, Name));
    MOCK_METHOD(void, removeShapes, (Ids, ShapeCompletion, Name));
    MOCK_METHOD(void, clearAllShapes, (Name));
    MOCK_METHOD(void, showShapes, (Ids, Name));
    MOCK_METHOD(void, hideShapes, (Ids, Name));
    MOCK_METHOD(bool, getShapeIsShow, (Name, Name));
    MOCK_METHOD(void, setShapePosition, (const maps::MapPoint&, Name, Name));
    MOCK_METHOD(void, setShapeOrientation, (double, Name, Name));
    MOCK_METHOD(maps::MapPoint, getShapePosition, (Name, Name));
    MOCK_METHOD(double, getShapeOrientation, (Name, Name));
    MOCK_METHOD(void, createShapeAnimator,
                (Name, const maps::AnimationInterpolation&, std::uint64_t,
                 const std::vector<maps::WaveAnimationData>&, bool, Name, Made));
    MOCK_METHOD(void, removeShapeAnimator, (Name, Name));
    MOCK_METHOD(void, clearAllShapeAnimators, (Name));
    // Takes the ids themselves, followed by two names of the same type whose order only distinct
    // test values can verify.
    MOCK_METHOD(void, addMapPolygonShapes, (Ids, Name, Name));
    MOCK_METHOD(void, addPolygonShapes, (Ids, Name, Name));
    MOCK_METHOD(void, clearAllShapesInAnimator, (Name, Name));
    MOCK_METHOD(void, startAnimator, (Name, Name, bridge::ShapeAnimatorCompletion));
    MOCK_METHOD(void, stopAnimator, (Name, Name));
    MOCK_METHOD(bool, getIsStartAnimator, (Name, Name));
    MOCK_METHOD(void, setHideAtStop, (bool, Name, Name));
};

struct MockTrackingManager : bridge::MapTrackingManagerProtocol {
    MockTrackingManager();
    ~MockTrackingManager() override;

    // All three parameters are strings, so the expectation should name each one; wildcards would
    // accept them in any order.
    MOCK_METHOD(void, startTrackingPoi, (Name, Name, Name));
    MOCK_METHOD(void, setTrackingRoll, (bool, Name));
    MOCK_METHOD(void, stopTracking, (Name));
};

struct MockPanoramaManager : bridge::PanoramaManagerProtocol {
    MockPanoramaManager();
    ~MockPanoramaManager() override;

    using Markers = const std::optional<std::vector<maps::PanoramaMarker>>&;
    // Three of the arguments are optional, and nullopt differs from an empty value: a marker list
    // that is present but empty does not match an expectation of nullopt. The markers are at index
    // 3.
    MOCK_METHOD(void, requestWayscapeWithPanoViewName,
                (Name, const std::optional<std::string>&, const maps::MapPoint&, Markers,
                 const std::optional<maps::WayscapeLookAt>&));
    MOCK_METHOD(void, requestPrevWayscapeWithPanoViewName, (Name, std::int64_t));
    MOCK_METHOD(void, bindMinimapWithMapViewName, (Name, Name));
    MOCK_METHOD(void, unbindMinimap, (Name));
    MOCK_METHOD(std::string, getMinimapName, (Name));
    MOCK_METHOD(void, setLogoPosition, (const maps::GuiAlignment&, const maps::Point&, Name));
    MOCK_METHOD(void, setGestureEnable, (bool, maps::GestureType, Name));
    MOCK_METHOD(bridge::EulerAngle, getPanoramaCameraOrientation, (const maps::Point&, Name));
};

// Shares four method names with MockViewInfoManager, with the same parameters, but belongs to
// another protocol. Showing the wrong kind of view therefore turns up as an unexpected call on the
// other mock.
struct MockPanoramaViewInfoManager : bridge::PanoramaViewInfoManagerProtocol {
    MockPanoramaViewInfoManager();
    ~MockPanoramaViewInfoManager() override;

    MOCK_METHOD(void, setVisible, (bool, Name));
    MOCK_METHOD(bool, isVisible, (Name));
    MOCK_METHOD(void, forceRefresh, (Name));
    MOCK_METHOD(void, setViewport, (Name, const maps::Rect&, WeakView));
};

/// Any message that a test does not expect fails it.
class MockBridge : public bridge::EngineInterfaceProtocol {
    // Declared ahead of the reference members below, whose initialisers already write to it. It
    // owns the mocks, while those members merely refer to them. Its keys are views and not copies,
    // so each kName must refer to text that outlives the bridge, as a string literal does.
    std::map<std::string_view, std::shared_ptr<bridge::ManagerProtocol>> _managers;

public:
    // Out of line, like each mock's constructor and destructor, so that every test file does not
    // compile all of the mocks' methods again.
    MockBridge();
    // Destroying the map drops the bridge's share in each mock; a mock still held by the code
    // under test lives on, and its expectations are checked only when that last owner lets go.
    ~MockBridge() override;

    std::shared_ptr<bridge::ManagerProtocol> getManagerProtocol(std::string_view name) override {
        // A name that was not registered throws std::out_of_range, so a missing manager shows
        // itself at the lookup and not later as a null pointer.
        return _managers.at(name);
    }

    /// Registers a further manager under its protocol's name.
    template <class Mock>
    Mock& add() {
        // The strict wrapper turns a call without an expectation into a failure, where a plain
        // mock would only print a warning. It derives from Mock, so the caller can take it as a
        // plain Mock reference.
        const auto mock = std::make_shared<testing::StrictMock<Mock>>();
        // A second mock of the same name replaces the first. A reference to the first stays valid
        // only while another owner holds it, so tests should add each further protocol once and
        // keep the reference returned.
        _managers[Mock::kName] = mock;
        return *mock;
    }

    // Initialisers run from top to bottom, each creating a mock and binding the reference to the
    // object that the map holds. A protocol that many tests need gets a line here; one that few
    // need can be added in the test through add().
    MockCameraManager& camera = add<MockCameraManager>();
    MockNavigationManager& navigation = add<MockNavigationManager>();
    MockAttributeManager& attributes = add<MockAttributeManager>();
    MockViewInfoManager& viewInfo = add<MockViewInfoManager>();
    MockSystemLayerManager& systemLayers = add<MockSystemLayerManager>();
    MockLabelManager& labels = add<MockLabelManager>();
    MockRouteManager& routes = add<MockRouteManager>();
    MockVectorShapeManager& shapes = add<MockVectorShapeManager>();
    MockDimScreenManager& dimScreen = add<MockDimScreenManager>();
    MockTrackingManager& tracking = add<MockTrackingManager>();
    MockPanoramaManager& panorama = add<MockPanoramaManager>();
    MockPanoramaViewInfoManager& panoramaViewInfo = add<MockPanoramaViewInfoManager>();
    // This mock's type is defined in its own header but is registered like the rest, so it too is
    // strict and found under its kName.
    MockGuiManager& gui = add<MockGuiManager>();
};

}  // namespace orvex::test
