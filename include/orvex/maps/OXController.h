#pragma once

#include <orvex/maps/OXViewContainer.h>
#include <orvex/maps/ServiceSettings.h>
#include <orvex/maps/ViewBase.h>
#include <orvex/maps/ViewInfo.h>
#include <orvex/platform/NotificationCenter.h>

#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::bridge {

class EngineConnection;

/// The host's side of a controller. Called on the UI thread.
class MapControllerDelegate {
public:
    virtual ~MapControllerDelegate() = default;

    /// The engine has started, and has no views: add them now, or at any time later. It counts as
    /// started only once this has returned, so call `startRendering` after `startEngine`, not here.
    virtual void addViews() = 0;

    /// The container has a new size, in points. Views keep their rectangles until they are resized.
    virtual void containerDidResized(const maps::Size& /*size*/) {}

    /// A view is about to go, by `removeView` or with its engine. `getView` still finds it, but in
    /// the second case the engine has stopped already. The controller must outlast this call.
    virtual void viewWillDestroyed(maps::ViewBase& /*view*/) {}
};

/// What came of adding a view.
enum class AddViewResult : std::int64_t {
    Duplicate = 0,  ///< The name is taken, and nothing was done.
    NotReady = 1,   ///< There is no view. The log says why.
    Ready = 2,      ///< `getView` has the view.
};

/// Runs one engine in a container, and has its views. UI thread only.
///
/// The order of a host's calls is `setServiceSettings`, `initEngine`, `startEngine` (which asks the
/// delegate for views) and `startRendering`; then `stopRendering` and `stopEngine`, after which the
/// engine can be started again. A call that does not suit the engine's state does nothing.
class OXController {
public:
    /// Throws `std::invalid_argument` for a null container, and `std::bad_alloc` where memory is
    /// too short to make the controller: nothing of it is left then, and the container can be given
    /// to another.
    explicit OXController(std::shared_ptr<OXViewContainer> container);
    OXController(const OXController&) = delete;
    OXController& operator=(const OXController&) = delete;

    /// Stops the frames and the engine, if that has been given a view.
    ~OXController();

    /// Held weakly.
    std::shared_ptr<MapControllerDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<MapControllerDelegate>& delegate);

    // The engine.

    /// Counts only before the first `initEngine`. Where memory is too short to take them, the
    /// settings stay as they were, with one error line.
    void setServiceSettings(const maps::ServiceSettings& settings);

    /// Makes the drawing surface and the engine.
    void initEngine();

    /// False, and nothing is done, while the container has no size. Throws `OXInitializeException`
    /// if there is nothing to draw into. False also where the engine could not start, for want of
    /// memory or a thread, which the log says; it can be started again.
    bool startEngine();

    /// Destroys every view. Those that the host still holds throw `OXInitializeException` when
    /// used. The screen keeps the last picture until a frame of the engine started again. The
    /// additions still waiting to be built are never built: the stop waits only for the one build
    /// under way, if any.
    void stopEngine();

    /// Has the thread's run loop drive frames. Changes to views take effect only in frames.
    void startRendering();

    /// Stops the frames and keeps the views. The last picture stays.
    void stopRendering();

    /// Whether `startEngine` has completed, and `stopEngine` has not.
    bool engineStarted() const;

    /// Whether frames are being driven.
    bool rendering() const;

    /// Whether views can be added and used. Unlike `engineStarted`, it is true within `addViews`.
    bool isInitialized() const;

    /// Lets frames come as fast as the screen shows them, rather than 60 a second, from the next
    /// `startRendering` on. It makes nothing, so a short memory does not stop it.
    void enableProMotionSupport(bool enable);
    bool proMotionSupport() const { return _proMotionSupport; }

    // Views.

    /// Adds a view at the container's top left corner; `viewSize` is in points. It waits for the
    /// view's configuration, from the service or the cache, for up to five seconds. A view that
    /// failed keeps its name until it is removed.
    AddViewResult addView(const maps::ViewInfo& viewInfo, const maps::Size& viewSize);

    /// Adds a view of the container's size, cut to whole points. Its name is neither checked nor
    /// recorded, and the delegate is not told when it is removed.
    AddViewResult addView(const maps::ViewInfo& viewInfo);

    /// The same, with a size in points.
    AddViewResult addViewInfo(const maps::ViewInfo& viewInfo, const maps::Size& viewSize);

    /// The view is gone from here at once, and from the screen with the next frame.
    void removeView(const std::string& viewName);

    /// Null if there is no such view, or it is of another kind.
    template <std::derived_from<maps::ViewBase> Kind = maps::ViewBase>
    std::shared_ptr<Kind> getView(const std::string& viewName) const {
        return std::dynamic_pointer_cast<Kind>(_findView(viewName));
    }

    /// Moves and resizes a view, in points; a null one is passed over. Throws
    /// `OXInitializeException` while the engine has not been given a view. Where memory is too
    /// short to pass the change on, the view stays as it was, or is drawn moved while its
    /// `viewRect` is not, with one error line: call it again, which makes the two agree.
    void resizeSubView(const std::shared_ptr<maps::ViewBase>& view, const maps::Rect& rect);

    /// Replaces the record of which names are taken. No view is added or removed.
    void setMapConfigs(std::vector<maps::ViewInfo> viewInfos);

    // Caches.

    /// Deletes all that has been downloaded. It needs a view. Where memory is too short to ask for
    /// it, nothing is deleted, with one error line, and the host may ask again.
    void clearDiskCache();

    /// Forgets the tiles that one view keeps in memory. It makes nothing, so a short memory does
    /// not stop it.
    void clearMemoryCache(const std::string& viewName);

    /// Has no effect: configurations are in the disk cache with everything else.
    void clearViewInfoCaches();

    // The rest.

    /// A report on the engine and its views, for people to read; empty, with one error line, where
    /// memory is too short for it.
    std::string getStateDescMessage() const;

    /// The MD5 digest of a text, as 32 lower-case hexadecimal digits; empty, with one error line,
    /// where memory is too short for it. Any thread.
    static std::string createMD5(std::string_view text);

    /// Whether the delegate is to be told the container's size after its next `addViews`.
    bool needResize() const { return _needResize; }
    void setNeedResize(bool need) { _needResize = need; }

    /// These two are kept for the host. The controller does not read them.
    bool requireEvent() const { return _requireEvent; }
    void setRequireEvent(bool require) { _requireEvent = require; }
    std::int64_t initConfigCount() const { return _initConfigCount; }
    void setInitConfigCount(std::int64_t count) { _initConfigCount = count; }

private:
    void _addObservers();
    void _onEngineStarted();
    void _onCreateConfigs();
    void _onResize();
    void _reportSize() const;

    /// Takes down the bridge's side of the engine.
    void _dispose();

    void _initCheck() const;
    void _removeView(const std::string& viewName,
                     const std::shared_ptr<EngineConnection>& connection);
    std::shared_ptr<maps::ViewBase> _findView(const std::string& viewName) const;
    void _announceDestruction(const std::shared_ptr<maps::ViewBase>& view) const;

    /// Runs work that may make or free graphics objects.
    void _runOnDevice(const std::function<void()>& work) const;

    const std::shared_ptr<OXViewContainer> _container;
    std::weak_ptr<MapControllerDelegate> _delegate;
    std::vector<platform::NotificationCenter::Observation> _observations;

    /// Null while the engine is stopped.
    std::shared_ptr<EngineConnection> _connection;
    /// Why the connection could not be made as the engine started, for the start to tell.
    std::exception_ptr _connectionFailure;
    /// The last run, for as long as the delegate is being told of the end of its views.
    std::weak_ptr<EngineConnection> _closingConnection;
    /// The names that are taken.
    std::vector<maps::ViewInfo> _mapConfigArray;
    /// The running engine has been asked for a view, whatever came of that.
    bool _hasCreatedView = false;

    bool _needResize = false;
    bool _proMotionSupport = false;
    bool _requireEvent = false;
    std::int64_t _initConfigCount = 0;
};

}  // namespace orvex::bridge

namespace orvex::maps {
using bridge::AddViewResult;
using bridge::MapControllerDelegate;
using bridge::OXController;
}  // namespace orvex::maps
