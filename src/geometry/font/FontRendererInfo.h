#pragma once

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/object/ObjectBase.h"
#include "geometry/font/IFontManager.h"

namespace orvex::geometry::font {

/// The font manager's record of one font. Guarded by the manager's lock.
class FontRendererInfo final : public base::object::ObjectBase<base::object::IObject> {
public:
    explicit FontRendererInfo(std::string name) : _name(std::move(name)) {}

    const std::string& getName() const { return _name; }

    /// The pattern for the threads' renderers; it draws nothing itself. Empty until the font loads.
    const std::shared_ptr<IFontRenderer>& getMainRenderer() const { return _mainRenderer; }
    void setMainRenderer(std::shared_ptr<IFontRenderer> renderer);
    bool isLoaded() const { return _mainRenderer && _mainRenderer->isLoaded(); }

    /// The thread's own copy of the main renderer, made on first use.
    const std::shared_ptr<IFontRenderer>& getFontRenderer(std::thread::id thread);

    /// Whether a download is under way, and who waits for it.
    bool loading = false;
    std::vector<FontCallback> callbacks;

private:
    std::string _name;
    std::shared_ptr<IFontRenderer> _mainRenderer;
    std::map<std::thread::id, std::shared_ptr<IFontRenderer>> _renderers;
};

}  // namespace orvex::geometry::font
