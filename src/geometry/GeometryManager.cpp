#include "geometry/GeometryManager.h"

#include "geometry/label/ILabelManager.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/LabelStyleFactory.h"
#include "geometry/style/StyleFactory.h"

namespace orvex::geometry {

GeometryManager::GeometryManager(view::IRenderView* view,
                                 std::shared_ptr<font::IFontManager> fontManager)
    : _view(view), _fontManager(std::move(fontManager)) {}

void GeometryManager::extractScene(scene::ShapeCollectorTable* table) {
    _labelManager->extractShape(table);
}

void GeometryManager::initialize() {
    _styleManager = factory::StyleFactory::CreateStyleManager(_view);
    _styleManager->initialize();
    _labelStyleManager = factory::LabelStyleFactory::CreateStyleManager(_view);
    _labelStyleManager->initialize();
    _labelManager = factory::LabelFactory::CreateLabelManager(_view);
    _labelManager->initialize();
    _labelManager->enable();
}

void GeometryManager::release() {
    if (_labelManager) {
        _labelManager->disable();
        _labelManager->release();
        _labelManager.reset();
    }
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
