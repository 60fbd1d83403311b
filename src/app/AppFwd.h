#pragma once

// Declares the engine and the interfaces that hang on it.

namespace orvex::view {
class IRenderView;
}

namespace orvex::app {

struct AppInfo;
class IAppEngine;
class IAppPlatformInterface;

namespace api {
class IApiManager;
class ITouchEventListeningUi;
}  // namespace api

namespace config {
struct ConfigData;
struct ViewInfoData;
class IConfig;
class IViewInfo;
class IViewManager;
}  // namespace config

namespace event {
class IAppEventManager;
}

namespace input::touch {
class ITouchEventManager;
class ITouchEventReceiver;
}  // namespace input::touch

}  // namespace orvex::app
