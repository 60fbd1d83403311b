#pragma once

#include <memory>
#include <vector>

#include "app/api/gui/component/GuiComponentBase.h"

namespace orvex::app::api::gui::component {

/// A container of widgets, with a background of one colour, transparent by default. It has no
/// spacing of its own: children are spaced by their paddings and start points, and free room goes
/// to those that expand. Frame thread only.
class GuiComponentLayoutBase : public GuiComponentBase {
public:
    GuiComponentLayoutBase(GuiBase* owner, std::string id);

    /// Children are placed in the order they were added, each by its own alignment; the placement
    /// arguments are not used.
    virtual void addChild(const std::shared_ptr<GuiComponentBase>& child, Vertical vertical,
                          Horizontal horizontal) = 0;

    /// Drops every child and the grid.
    virtual void removeChildren();

    const std::vector<std::shared_ptr<GuiComponentBase>>& getChildren() const { return _children; }

protected:
    void _doShow() override {}
    void _doHide() override {}
    void _doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) override;
};

/// Children side by side in one row.
class HorizontalLayout final : public GuiComponentLayoutBase {
public:
    HorizontalLayout(GuiBase* owner, std::string id);

    void addChild(const std::shared_ptr<GuiComponentBase>& child, Vertical vertical,
                  Horizontal horizontal) override;
};

/// Children stacked in one column.
class VerticalLayout final : public GuiComponentLayoutBase {
public:
    VerticalLayout(GuiBase* owner, std::string id);

    void addChild(const std::shared_ptr<GuiComponentBase>& child, Vertical vertical,
                  Horizontal horizontal) override;
};

}  // namespace orvex::app::api::gui::component
