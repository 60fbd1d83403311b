#include "support/api_values/MockGuiManager.h"

namespace orvex::test {

MockGuiManager::MockGuiManager() = default;
MockGuiManager::~MockGuiManager() = default;

}  // namespace orvex::test
