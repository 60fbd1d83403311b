/*
 * Declares the manager that holds a view's style and label managers, together with the side task
 * that prepares labels while the frame thread draws.
 */
#pragma once

#include "base/invoke/SideTask.h"
#include "base/object/ObjectBase.h"
#include "geometry/IGeometryManager.h"

namespace orvex::geometry {

class GeometryManager final : public base::object::ObjectBase<IGeometryManager> {
public:
    /// `view` owns the manager.
    GeometryManager(view::IRenderView* view, std::shared_ptr<font::IFontManager> fontManager);

    // Refers to the member itself, so the pointer is null before `initialize` and after `release`,
    // and a kept reference sees that change. The next two getters do the same.
    const std::shared_ptr<style::IStyleManager>& getStyleManager() const override {
        return _styleManager;
    }
    const std::shared_ptr<style::ILabelStyleManager>& getLabelStyleManager() const override {
        return _labelStyleManager;
    }
    const std::shared_ptr<label::ILabelManager>& getLabelManager() const override {
        return _labelManager;
    }
    const std::shared_ptr<font::IFontManager>& getFontManager() const override {
        return _fontManager;
    }

    void extractScene(scene::ShapeCollectorTable* table) override;
    void beginExtraction() override;
    void endExtraction(scene::ShapeCollectorTable* table) override;
    bool isExtracting() const override { return _extracting; }
    void expectExtraction() override;
    void initialize() override;
    void release() override;

private:
    view::IRenderView* _view;
    std::shared_ptr<font::IFontManager> _fontManager;
    std::shared_ptr<style::IStyleManager> _styleManager;
    std::shared_ptr<style::ILabelStyleManager> _labelStyleManager;
    std::shared_ptr<label::ILabelManager> _labelManager;
    // Declared after `_labelManager` and therefore destroyed before it, which matters because the
    // task uses that manager through a bare pointer.
    base::invoke::SideTask _labelWork;
    // Also true when there were no labels to start the task for.
    bool _extracting = false;
};

namespace factory {

std::shared_ptr<IGeometryManager> CreateGeometryManager(
    view::IRenderView* view, std::shared_ptr<font::IFontManager> fontManager);

}  // namespace factory

}  // namespace orvex::geometry
