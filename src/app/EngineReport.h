#pragma once

#include <string>
#include <string_view>

#include "app/AppFwd.h"

namespace orvex::app {

/// The text behind `IAppEngine::getEngineState`. `lifecycleState` ends it.
std::string makeEngineReport(const IAppEngine& engine, std::string_view lifecycleState);

}  // namespace orvex::app
