#pragma once

#include <exception>
#include <memory>

#include "app/api/gui/SpriteBase.h"
#include "common/Log.h"

namespace orvex::app::api::gui {

/// What the system GUI layer's compass, scale bar and logo share: one panel of type `Panel`,
/// built when the item is initialised or, failing that, when it is next needed, and shown again
/// when the item is enabled. Frame thread only.
template <class I, class Panel>
class SystemSprite : public SpriteBase<I> {
protected:
    /// `name` says which item a failure to build the panel belongs to, in the log.
    SystemSprite(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
                 std::string id, int zOrder, const char* name)
        : SpriteBase<I>(engine, renderView, layer, std::move(id), zOrder), _name(name) {}

    /// Builds the panel into `_panel`; may throw.
    virtual void _makePanel() = 0;

    /// Whether there is a panel, built now if need be.
    bool _ensurePanel() {
        if (_panel) {
            return true;
        }
        if (!this->isInitialize() || !this->_renderView) {
            return false;
        }
        try {
            _makePanel();
        } catch (const std::exception& error) {
            common::log2Error(common::kCoreTag, "fail to build the %s: %s", _name, error.what());
        }
        return _panel != nullptr;
    }

    void _releasePanel() {
        if (_panel) {
            _panel->release();
        }
        _panel.reset();
    }

    void _doEnable() override {
        if (this->_shown) {
            this->_doChangeZOrder();
            this->_doShow();
        }
    }

    void _doDisable() override {
        if (this->_shown) {
            this->_doHide();
        }
    }

    SpriteGuiBase* _readyPanel() override { return _ensurePanel() ? _panel.get() : nullptr; }

    std::shared_ptr<Panel> _panel;

private:
    const char* _name;
};

}  // namespace orvex::app::api::gui
