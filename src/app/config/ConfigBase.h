/*
 * Turns the public lifecycle calls into calls of four hooks that a derived class supplies, with
 * one flag for being initialized and one for being enabled. A hook runs when its flag flips, so
 * repeated calls cost nothing. Releasing goes through disabling first.
 */
#pragma once

#include <string>
#include <utility>

#include "app/AppFwd.h"
#include "app/IConfig.h"
#include "app/config/ConfigData.h"
#include "base/object/ObjectBase.h"

namespace orvex::app::config {

/// The lifecycle of a configuration with interface `I`. Calls that would not change its state do
/// nothing.
template <class I = IConfig>
class ConfigBase : public base::object::ObjectBase<I> {
public:
    ConfigBase(IAppEngine* engine, view::IRenderView* view) : _view(view), _engine(engine) {}

    void initialize(const ConfigData& data) override {
        // The flag flips before the hook runs: a nested call does nothing, and if the hook throws,
        // release() still runs _doRelease(), which must cope with a half-made state.
        if (!std::exchange(_initialized, true)) {
            // Set ahead of the hook, which may then use getId().
            _id = data.name;
            _doInitialize(data);
        }
    }

    void release() override {
        if (std::exchange(_initialized, false)) {
            // What _doDisable() takes down may still need what _doRelease() destroys.
            disable();
            _doRelease();
        }
    }

    void enable() override {
        if (!std::exchange(_enabled, true)) {
            _doEnable();
        }
    }

    void disable() override {
        if (std::exchange(_enabled, false)) {
            _doDisable();
        }
    }

    bool isEnable() const override { return _enabled; }
    const std::string& getId() const override { return _id; }
    // MapConfigBase reads this while initializing, so set it before initialize().
    void setAppInfo(const std::string& item) override { _appInfo = item; }
    const std::string& getAppInfo() const override { return _appInfo; }

protected:
    virtual void _doInitialize(const ConfigData& data) = 0;
    virtual void _doRelease() = 0;
    virtual void _doEnable() = 0;
    virtual void _doDisable() = 0;

    /// Called each time a shape layer's style has been put to use.
    virtual void _doUpdateAfterLoadingStyleFile() {}

    view::IRenderView* const _view;
    IAppEngine* const _engine;

private:
    std::string _id;
    std::string _appInfo;
    bool _initialized = false;
    bool _enabled = false;
};

}  // namespace orvex::app::config
