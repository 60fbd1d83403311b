#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/api/ApiObjectBase.h"
#include "view/IRenderView.h"

namespace orvex::app::api::shape::style {

/// A manager's style sets by id, with the stand-in that answers an id that names none. Styles are
/// initialized, never enabled. A removed set stays in its styles set while shapes draw with it,
/// and leaves it at a later change of the table once none do. Frame thread only.
template <class Style, class Interface>
class StyleTable {
public:
    /// An id that is taken keeps its style; the new records are dropped. The stand-in where the
    /// style could not be made, which leaves the id free.
    template <class Datas>
    std::shared_ptr<Interface> add(IAppEngine* engine, view::IRenderView* view, Datas datas,
                                   const StylesSetPtr& stylesSet) {
        _sweep();
        if (const auto found = _styles.find(datas.id); found != _styles.end()) {
            return found->second;
        }
        auto style = std::make_shared<Style>(engine, view, std::move(datas), stylesSet);
        if (!InitializeHolds(*style)) {
            return _fallback;
        }
        _styles.emplace(style->getId(), style);
        return style;
    }

    std::shared_ptr<Interface> get(const std::string& id) const {
        const auto found = _styles.find(id);
        return found != _styles.end() ? found->second : _fallback;
    }

    /// Shapes that use the style keep drawing with it.
    void remove(const std::string& id) {
        if (const auto found = _styles.find(id); found != _styles.end()) {
            found->second->release();
            _retired.push_back(std::move(found->second));
            _styles.erase(found);
        }
        _sweep();
    }

    template <class Datas>
    void makeFallback(IAppEngine* engine, view::IRenderView* view, Datas datas,
                      const StylesSetPtr& stylesSet) {
        _view = view;
        _fallback = std::make_shared<Style>(engine, view, std::move(datas), stylesSet);
        InitializeWhole(*_fallback);
    }

    void releaseAll() {
        if (_fallback) {
            std::exchange(_fallback, nullptr)->release();
        }
        for (const auto& [id, style] : std::exchange(_styles, {})) {
            style->release();
        }
        // The styles set goes as a whole.
        _retired.clear();
    }

private:
    /// Unregisters the removed sets that only this table still holds.
    void _sweep() {
        std::erase_if(_retired, [this](const std::shared_ptr<Style>& style) {
            if (style.use_count() > 1) {
                return false;
            }
            style->unregister(_view ? _view->getGraphicsDevice() : nullptr);
            return true;
        });
    }

    std::map<std::string, std::shared_ptr<Style>, std::less<>> _styles;
    std::shared_ptr<Style> _fallback;
    std::vector<std::shared_ptr<Style>> _retired;
    view::IRenderView* _view = nullptr;
};

}  // namespace orvex::app::api::shape::style
