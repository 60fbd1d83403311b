#pragma once

#include <memory>
#include <string>

namespace orvex::maps {

/// What every label item has: a POI, for one. UI thread only.
class Label {
public:
    virtual ~Label() = default;

    /// An item starts hidden. It appears, or goes, with its style's transition. Either call takes
    /// effect in a later frame, not at the call.
    virtual void show() = 0;
    virtual void hide() = 0;

    /// Gives the item another registered style. Without `enableTransition` it changes at once.
    /// Where memory is too short to build the new look, the old one stays, with one error line:
    /// make the change again.
    virtual void changeStyle(const std::string& styleID, bool enableTransition) = 0;

    virtual const std::string& layerID() const = 0;
    virtual const std::string& itemID() const = 0;

    /// Asks the engine as it is now: false for an item that the engine does not hold, and until a
    /// frame has run a `show`, true until a frame has run a `hide`.
    virtual bool isShow() const = 0;

    /// Anything of the application's; the framework never reads it.
    const std::shared_ptr<void>& userObject() const { return _userObject; }
    void setUserObject(std::shared_ptr<void> object) { _userObject = std::move(object); }

private:
    std::shared_ptr<void> _userObject;
};

}  // namespace orvex::maps
