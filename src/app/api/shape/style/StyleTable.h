#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace orvex::view {
class IRenderView;
}

namespace orvex::app::api::shape::style {

/// A manager's style sets by id, with the stand-in that answers an id that names none. Styles are
/// initialized, never enabled. Frame thread only.
template <class Style, class Interface>
class StyleTable {
public:
    /// An id that is taken keeps its style; the new records are dropped.
    template <class Datas>
    std::shared_ptr<Interface> add(IAppEngine* engine, view::IRenderView* view, Datas datas,
                                   const StylesSetPtr& stylesSet) {
        if (const auto found = _styles.find(datas.id); found != _styles.end()) {
            return found->second;
        }
        auto style = std::make_shared<Style>(engine, view, std::move(datas), stylesSet);
        style->initialize();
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
            _styles.erase(found);
        }
    }

    template <class Datas>
    void makeFallback(IAppEngine* engine, view::IRenderView* view, Datas datas,
                      const StylesSetPtr& stylesSet) {
        _fallback = std::make_shared<Style>(engine, view, std::move(datas), stylesSet);
        _fallback->initialize();
    }

    void releaseAll() {
        if (_fallback) {
            std::exchange(_fallback, nullptr)->release();
        }
        for (const auto& [id, style] : std::exchange(_styles, {})) {
            style->release();
        }
    }

private:
    std::map<std::string, std::shared_ptr<Style>, std::less<>> _styles;
    std::shared_ptr<Style> _fallback;
};

}  // namespace orvex::app::api::shape::style
