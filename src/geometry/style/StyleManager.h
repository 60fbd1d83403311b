/*
 * Declares the owner of styles sets, kept by name in a table, together with one palette budget
 * that is created with the manager. Sets are taken and handed out as shared pointers, so one that
 * a caller still holds outlives its removal from the table.
 */
#pragma once

#include "base/object/ObjectBase.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/NamedTable.h"
#include "geometry/style/PaletteBudget.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::geometry::style {

class StyleManager final : public base::object::ObjectBase<IStyleManager> {
public:
    /// `view` outlives the manager; its device frees the textures of released sets.
    explicit StyleManager(view::IRenderView* view) : _view(view) {}

    void initialize() override;
    void release() override;
    void addStylesSet(std::shared_ptr<IStylesSet> set) override;
    void removeStylesSet(const std::string& name) override;
    void removeStylesSet(const std::shared_ptr<IStylesSet>& set) override;
    std::shared_ptr<IStylesSet> getStylesSet(const std::string& name) const override;
    std::shared_ptr<IStylesSet> getDefaultStylesSet() const override;
    void clear() override;
    const std::shared_ptr<PaletteBudget>& getPaletteBudget() const override {
        return _paletteBudget;
    }

private:
    void _releaseSet(IStylesSet& set) const;

    NamedTable<IStylesSet> _sets;
    // Not owned.
    view::IRenderView* _view;
    // Const, so the budget is never swapped and the reference from `getPaletteBudget` stays good
    // as long as the manager lives.
    const std::shared_ptr<PaletteBudget> _paletteBudget = std::make_shared<PaletteBudget>();
};

}  // namespace orvex::geometry::style
