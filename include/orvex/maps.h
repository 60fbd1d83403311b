#pragma once

/// Orvex Maps. This is the only header that a host needs.
///
///     using namespace orvex::maps;
///
///     struct Host : MapControllerDelegate {
///         std::shared_ptr<OXViewContainer> container = std::make_shared<OXViewContainer>();
///         OXController controller{container};
///
///         void addViews() override {
///             controller.addView(MapviewInfo("main", "orvexmap", "map", MapPoint(127, 37.5), 15));
///         }
///         void containerDidResized(const Size& size) override {
///             const Rect whole{0, 0, size.width, size.height};
///             controller.resizeSubView(controller.getView("main"), whole);
///         }
///     };
///
///     int main() {
///         orvex::platform::Window window;
///         const auto host = std::make_shared<Host>();
///         window.addFillingSubview(host->container);
///         host->controller.setDelegate(host);
///         host->controller.setServiceSettings({.viewPrefix = "https://a.example/v1/view/ZELv2/"});
///         host->controller.initEngine();
///         host->controller.startEngine();
///         host->controller.startRendering();
///         orvex::platform::RunLoop::Current().run();
///     }
///
/// The thread that runs the loop is the UI thread. Every call is made on it, unless its description
/// says otherwise, and every callback comes on it.
///
/// Sizes on the screen come in two units, and each header says which one it takes:
///  - A point (`<orvex/platform/Geometry.h>`) is one pixel on a screen of scale 1 and two pixels on
///    a screen of scale 2 (`Screen::scale`). Views, margins, taps, a GUI's position and the offsets
///    of animations are in points.
///  - A half-point is half a pixel on a screen of scale 1 and one pixel on a screen of scale 2,
///    since styles are written for a screen of scale 2. Whatever a style or a GUI component draws
///    is measured in half-points: widths, font sizes, paddings, gaps and radii, and so is a POI's
///    `pixelOffset`. An image is drawn at one half-point for each of its pixels: a 24 by 24 icon
///    covers 12 by 12 pixels on a screen of scale 1 and 24 by 24 on a screen of scale 2. The
///    sizes of texts along lines are the one exception (`PerLevelWaveTextStyle`).
///
/// Where memory runs short, the controller, the container, the views and all that they hold throw
/// nothing into the host: each header says how its calls answer then (`ViewBase.h` for the views,
/// their managers, layers and items). Only making a controller or a container throws
/// `std::bad_alloc` then, as making any object does, and leaves nothing of it made. The options,
/// styles, effects and outlines that a host fills in before handing them over are plain values,
/// as are the descriptions of views, the service's settings, camera moves, panorama requests and
/// markers, places, areas, colours and language codes: where memory is too short, their
/// constructors, `add…` calls and copies throw `std::bad_alloc` as the standard containers do,
/// having changed nothing. So do the platform's own calls
/// (`<orvex/platform/...>`: the window, the run loop, a view's frame and subviews, also those that
/// the container has as a view), each as its header says.

#include <orvex/maps/APIResources.h>
#include <orvex/maps/Animation.h>
#include <orvex/maps/Animator.h>
#include <orvex/maps/Camera.h>
#include <orvex/maps/CoordConverter.h>
#include <orvex/maps/Coordinates.h>
#include <orvex/maps/DimScreen.h>
#include <orvex/maps/Event.h>
#include <orvex/maps/EventParams.h>
#include <orvex/maps/Exceptions.h>
#include <orvex/maps/Gui.h>
#include <orvex/maps/GuiComponents.h>
#include <orvex/maps/GuiManager.h>
#include <orvex/maps/InfoWindow.h>
#include <orvex/maps/Label.h>
#include <orvex/maps/LabelLayer.h>
#include <orvex/maps/LabelManager.h>
#include <orvex/maps/LabelOptions.h>
#include <orvex/maps/LabelStyles.h>
#include <orvex/maps/Layer.h>
#include <orvex/maps/LodLabelLayer.h>
#include <orvex/maps/LodPoi.h>
#include <orvex/maps/Logger.h>
#include <orvex/maps/Notifications.h>
#include <orvex/maps/OXController.h>
#include <orvex/maps/OXViewContainer.h>
#include <orvex/maps/OrvexMap.h>
#include <orvex/maps/OrvexMapEventDelegate.h>
#include <orvex/maps/Poi.h>
#include <orvex/maps/PoiBase.h>
#include <orvex/maps/PoiLayerBase.h>
#include <orvex/maps/Route.h>
#include <orvex/maps/ServiceSettings.h>
#include <orvex/maps/ShapeGeometry.h>
#include <orvex/maps/ShapeLayer.h>
#include <orvex/maps/ShapeOptions.h>
#include <orvex/maps/ShapeStyles.h>
#include <orvex/maps/Shapes.h>
#include <orvex/maps/TrackingManager.h>
#include <orvex/maps/Types.h>
#include <orvex/maps/ViewBase.h>
#include <orvex/maps/ViewInfo.h>
#include <orvex/maps/WaveText.h>
#include <orvex/maps/Wayscape.h>
#include <orvex/maps/WayscapeLookAt.h>
#include <orvex/platform/Application.h>
#include <orvex/platform/Color.h>
#include <orvex/platform/Geometry.h>
#include <orvex/platform/Image.h>
#include <orvex/platform/NotificationCenter.h>
#include <orvex/platform/RunLoop.h>
#include <orvex/platform/Screen.h>
#include <orvex/platform/Touch.h>
#include <orvex/platform/View.h>
#include <orvex/platform/Window.h>
