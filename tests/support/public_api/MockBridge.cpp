/*
 * Holds the constructors and destructors of the mocks and of the bridge, so that the code which
 * builds and tears down their many mocked methods is generated in this one place. A mock added to
 * the header with declared but undefined special members needs its pair here, or linking fails.
 */
#include "support/public_api/MockBridge.h"

namespace orvex::test {

MockCameraManager::MockCameraManager() = default;
MockCameraManager::~MockCameraManager() = default;
MockNavigationManager::MockNavigationManager() = default;
MockNavigationManager::~MockNavigationManager() = default;
MockAttributeManager::MockAttributeManager() = default;
MockAttributeManager::~MockAttributeManager() = default;
MockViewInfoManager::MockViewInfoManager() = default;
MockViewInfoManager::~MockViewInfoManager() = default;
MockSystemLayerManager::MockSystemLayerManager() = default;
MockSystemLayerManager::~MockSystemLayerManager() = default;
MockLabelManager::MockLabelManager() = default;
MockLabelManager::~MockLabelManager() = default;
MockRouteManager::MockRouteManager() = default;
MockRouteManager::~MockRouteManager() = default;
MockVectorShapeManager::MockVectorShapeManager() = default;
MockVectorShapeManager::~MockVectorShapeManager() = default;
MockDimScreenManager::MockDimScreenManager() = default;
MockDimScreenManager::~MockDimScreenManager() = default;
MockTrackingManager::MockTrackingManager() = default;
MockTrackingManager::~MockTrackingManager() = default;
MockPanoramaManager::MockPanoramaManager() = default;
MockPanoramaManager::~MockPanoramaManager() = default;
MockPanoramaViewInfoManager::MockPanoramaViewInfoManager() = default;
MockPanoramaViewInfoManager::~MockPanoramaViewInfoManager() = default;
// The header's member initialisers run as part of this constructor, creating and registering the
// bridge's thirteen managers in the order of their declaration.
MockBridge::MockBridge() = default;
MockBridge::~MockBridge() = default;

}  // namespace orvex::test
