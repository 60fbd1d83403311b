#include "geometry/GeometryManager.h"

#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/LabelStyleFactory.h"
#include "geometry/style/StyleFactory.h"

namespace orvex::geometry {

GeometryManager::GeometryManager(view::IRenderView* view,
                                 std::shared_ptr<font::IFontManager> fontManager)
    : _view(view), _fontManager(std::move(fontManager)) {}

void GeometryManager::extractScene(scene::ShapeCollectorTable*) {}

void GeometryManager::initialize() {
    _styleManager = factory::StyleFactory::CreateStyleManager(_view);
    _styleManager->initialize();
    _labelStyleManager = factory::LabelStyleFactory::CreateStyleManager(_view);
    _labelStyleManager->initialize();
}

void GeometryManager::release() {
    if (_labelStyleManager) {
        _labelStyleManager->release();
        _labelStyleManager.reset();
    }
    if (_styleManager) {
        _styleManager->release();
        _styleManager.reset();
    }
}

std::shared_ptr<IGeometryManager> factory::CreateGeometryManager(
    view::IRenderView* view, std::shared_ptr<font::IFontManager> fontManager) {
    return std::make_shared<GeometryManager>(view, std::move(fontManager));
}

}  // namespace orvex::geometry
