#pragma once

#include <orvex/maps/ViewBase.h>
#include <orvex/maps/ViewInfo.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvex::app {
class IAppEngine;
}

namespace orvex::bridge {

class EngineInterface;
class MapAppModule;
class NativeConnector;

/// The bridge's side of one run of an engine, from its start to its stop: the application module,
/// the engine interface, the connector, and the public object of each view. Owned by the
/// controller. UI thread only.
class EngineConnection : public std::enable_shared_from_this<EngineConnection> {
public:
    /// Connects to an engine that has just started. Bridge calls are accepted from here on.
    explicit EngineConnection(std::shared_ptr<app::IAppEngine> engine);
    EngineConnection(const EngineConnection&) = delete;
    EngineConnection& operator=(const EngineConnection&) = delete;
    ~EngineConnection();

    static bool CanCreate(maps::ViewInfoType type);

    MapAppModule& appModule() const { return *_appModule; }
    EngineInterface& engineInterface() const { return *_engineInterface; }

    /// Has the engine make a view of that size in points, and says whether it now has a public
    /// object. It blocks while the configuration loads.
    bool add(const maps::ViewInfo& viewInfo, const maps::Size& viewSize);

    /// The public object goes after `farewell`, and the engine's view with the next frame.
    /// `farewell` may stop the engine, or add another view of that name.
    void remove(const std::string& viewName, const std::function<void()>& farewell);

    std::shared_ptr<maps::ViewBase> find(const std::string& viewName) const;
    std::vector<std::shared_ptr<maps::ViewBase>> all() const;

    /// Cuts the engine and the public objects off from each other.
    void dispose();

private:
    /// What the listeners of a view remember of the request for it.
    struct Request;

    void _onReady(Request& request);
    void _onFailed(const Request& request) const;
    void _initializeMap(const Request& request) const;
    bool _addViewBase(const std::string& viewName, maps::ViewInfoType type);
    void _removeIfLeaving(const std::string& viewName);

    const std::shared_ptr<app::IAppEngine> _engine;
    const std::shared_ptr<MapAppModule> _appModule;
    const std::shared_ptr<EngineInterface> _engineInterface;
    const std::shared_ptr<NativeConnector> _connector;
    std::map<std::string, std::shared_ptr<maps::ViewBase>> _subViews;
    /// The views whose farewell is running.
    std::set<std::string> _leaving;
};

}  // namespace orvex::bridge
