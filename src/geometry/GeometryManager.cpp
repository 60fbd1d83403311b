/*
 * Creates the style, label style and label managers, and runs the labels' work of a frame either
 * in one call or in two halves with a side thread between them. `_extracting` marks the time
 * between the halves, and `_labelWork` tells whether a thread was started for it. `initialize`
 * must come first, since extraction uses `_labelManager` unchecked.
 */
#include "geometry/GeometryManager.h"

#include <utility>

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

void GeometryManager::beginExtraction() {
    // Closes an extraction that was left open, without entering its labels in a table; otherwise
    // it returns at once.
    endExtraction(nullptr);
    _extracting = true;
    if (!_labelManager->getPolicyTable().empty()) {
        // The quads are laid out where the GPU reads them, by the thread that makes them.
        _labelManager->mapVertices();
        _labelWork.start([manager = _labelManager.get()] { manager->prepareShape(); });
    }
}

void GeometryManager::expectExtraction() {
    if (!_extracting && !_labelManager->getPolicyTable().empty()) {
        _labelWork.expect();
    }
}

void GeometryManager::endExtraction(scene::ShapeCollectorTable* table) {
    // The flag is cleared before the wait, so an exception rethrown there doesn't leave the
    // manager extracting.
    if (!std::exchange(_extracting, false)) {
        return;
    }
    if (_labelWork.isRunning()) {
        // The labels' new images are painted meanwhile, which would otherwise be left for after.
        _labelWork.wait([manager = _labelManager.get()] { return manager->paintAside(); });
    } else if (table) {
        // No thread was started, because there were no policies at the beginning, so the work is
        // done here.
        _labelManager->prepareShape();
    }
    if (table) {
        _labelManager->finishShape(table);
    }
}

void GeometryManager::initialize() {
    _styleManager = factory::StyleFactory::CreateStyleManager(_view);
    _styleManager->initialize();
    _labelStyleManager = factory::LabelStyleFactory::CreateStyleManager(_view);
    _labelStyleManager->initialize();
    // The label manager is created last and released first, so both style managers are there for
    // as long as it is held.
    _labelManager = factory::LabelFactory::CreateLabelManager(_view);
    _labelManager->initialize();
    _labelManager->enable();
}

void GeometryManager::release() {
    // The task holds a bare pointer to the label manager, so it must end before that is reset.
    if (_labelWork.isRunning()) {
        _labelWork.wait();
    }
    _extracting = false;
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
