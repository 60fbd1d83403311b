#pragma once

// The content of a sprite GUI or an info window: a tree of layouts, images, buttons, animated
// images and texts. The tree is a plain description; nothing of it reaches the screen until its
// GUI is created or updated, which converts the whole tree again. Everything here is for the UI
// thread. Where memory is too short for a change, it is not made, with one error line: a child, a
// run of text or a frame that could not be added is not there, and a run keeps its text and style.
//
// Sizes are in half-points: half a pixel on a screen of scale 1, one pixel on a screen of scale 2.
// An image is drawn at one half-point for each of its pixels, so a 48 by 48 image covers 24 by 24
// pixels on a screen of scale 1 and 48 by 48 on a screen of scale 2.

#include <orvex/maps/LabelStyles.h>
#include <orvex/platform/Color.h>
#include <orvex/platform/Image.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvex::bridge {
class MapGuiManagerProtocol;
}

namespace orvex::maps {

/// Space kept around a component, in half-points.
struct GuiPadding {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
};

/// The values of `GuiAlignment`, by name.
enum class VerticalAlign : std::int64_t { Top = 0, Center = 1, Bottom = 2 };
enum class HorizontalAlign : std::int64_t { Left = 0, Center = 1, Right = 2 };

/// A point of a box: vertical 0 top, 1 centre, 2 bottom; horizontal 0 left, 1 centre, 2 right.
/// Other values count as top or left.
struct GuiAlignment {
    std::int64_t vAlign = 0;
    std::int64_t hAlign = 0;

    /// The same by name, as in `GuiAlignment::of(VerticalAlign::Bottom, HorizontalAlign::Right)`.
    static constexpr GuiAlignment of(VerticalAlign vertical, HorizontalAlign horizontal) {
        return {static_cast<std::int64_t>(vertical), static_cast<std::int64_t>(horizontal)};
    }

    bool operator==(const GuiAlignment&) const = default;
};

/// A drawn size, in half-points.
struct GuiSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

/// The borders of an image that keep their size when it is stretched, in the image's pixels.
struct GuiEdgeInsets {
    std::uint64_t top = 0;
    std::uint64_t left = 0;
    std::uint64_t bottom = 0;
    std::uint64_t right = 0;

    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
};

/// The kind of a component, which decides how it is drawn.
enum class GuiComponentType : std::int64_t {
    Image = 0,
    StretchedImage = 1,
    VerticalLayout = 2,
    HorizontalLayout = 3,
    Button = 4,
    Text = 5,
    MultiLineText = 6,
    AnimatedImage = 7,
};

enum class LayoutArrangement : std::int64_t {
    Vertical = 0,
    Horizontal = 1,
};

/// How long the scale bar fades in, how long it fades out, and how long it stays fully shown
/// before it fades out, in milliseconds.
struct FadeInOutOptions {
    std::uint32_t fadeInTime = 1000;
    std::uint32_t fadeOutTime = 1000;
    std::uint32_t displayTime = 5000;

    bool operator==(const FadeInOutOptions&) const = default;
};

/// What a component knows of the sprite GUI or info window at the top of its tree. `GuiBase` is
/// the one that a host meets.
class GuiRoot {
public:
    virtual ~GuiRoot() = default;

    virtual const std::string& name() const = 0;
    /// 0 for a sprite GUI, 1 for an info window.
    virtual std::int64_t guiType() const = 0;
    /// The view whose layer holds the GUI; absent while it is in none.
    virtual std::optional<std::string> viewName() const = 0;
    /// The view's GUI manager; null while the GUI is in no layer, or once its view has gone.
    virtual std::shared_ptr<bridge::MapGuiManagerProtocol> guiManager() const = 0;
};

class GuiComponentBase;
using GuiComponentPtr = std::shared_ptr<GuiComponentBase>;

/// A component: its name, the space around it and where it sits in its parent's box.
class GuiComponentBase {
public:
    GuiComponentBase() = default;
    virtual ~GuiComponentBase() = default;
    GuiComponentBase(const GuiComponentBase&) = delete;
    GuiComponentBase& operator=(const GuiComponentBase&) = delete;

    /// The component of that ID below this one, or null.
    virtual GuiComponentPtr getChild(const std::string& componentId) const;
    /// Set by the component's parents and GUI; passed on to the whole subtree.
    virtual void setRootGui(const std::weak_ptr<GuiRoot>& root);
    std::shared_ptr<GuiRoot> rootGui() const { return _rootGui.lock(); }

    const GuiPadding& padding() const { return _padding; }
    void setPadding(const GuiPadding& padding) { _padding = padding; }
    /// Which point of the component is placed.
    const GuiAlignment& origin() const { return _origin; }
    void setOrigin(const GuiAlignment& origin) { _origin = origin; }
    /// Where the component sits in the space that its parent gives it.
    const GuiAlignment& align() const { return _align; }
    void setAlign(const GuiAlignment& align) { _align = align; }
    /// Each kind of component sets its own.
    GuiComponentType type() const { return _type; }
    /// The name in events and in `getChild`. A group that already holds the component keeps it
    /// under its old ID.
    const std::string& componentId() const { return _componentId; }
    void setComponentId(std::string componentId) { _componentId = std::move(componentId); }

protected:
    explicit GuiComponentBase(std::string componentId, GuiComponentType type)
        : _type(type), _componentId(std::move(componentId)) {}
    void setType(GuiComponentType type) { _type = type; }
    const std::weak_ptr<GuiRoot>& rootGuiLink() const { return _rootGui; }

private:
    GuiPadding _padding;
    GuiAlignment _origin;
    GuiAlignment _align;
    GuiComponentType _type = GuiComponentType::HorizontalLayout;
    std::string _componentId;
    std::weak_ptr<GuiRoot> _rootGui;
};

/// A component that holds others. On its own it is not drawn; a tree is made of `GuiLayout`s.
class GuiComponentGroup : public GuiComponentBase {
public:
    GuiComponentGroup() = default;
    ~GuiComponentGroup() override;

    /// Appends `child` and files it under its ID. A later child of the same ID hides an earlier
    /// one from `getChild` and `removeChild`, but both are drawn. A null child is ignored.
    void addChild(const GuiComponentPtr& child);
    /// Removes the child filed under that ID; an unknown ID changes nothing.
    void removeChild(const std::string& componentId);
    bool hasChildren() const { return !_childrenArray.empty(); }
    /// In the order in which they were added.
    const std::vector<GuiComponentPtr>& children() const { return _childrenArray; }

    GuiComponentPtr getChild(const std::string& componentId) const override;
    void setRootGui(const std::weak_ptr<GuiRoot>& root) override;

protected:
    using GuiComponentBase::GuiComponentBase;

private:
    std::vector<GuiComponentPtr> _childrenArray;
    std::unordered_map<std::string, GuiComponentPtr> _children;
};

/// Lines its children up, one under the other or side by side.
class GuiLayout : public GuiComponentGroup {
public:
    explicit GuiLayout(std::string componentId,
                       LayoutArrangement arrangement = LayoutArrangement::Vertical);

    /// Any value but `Vertical` lines the children up side by side.
    LayoutArrangement arrangement() const;
    void setArrangement(LayoutArrangement arrangement);

    /// Draws a line between each two neighbouring children.
    bool showSplitLine = false;
    platform::Color bgColor{1, 1, 1, 0};
    platform::Color splitLineColor{1, 0, 0, 1};
    /// Kept, but a dividing line is drawn as thin as the screen allows whatever its width.
    std::int64_t splitLineWidth = 2;
};

/// A bitmap, plain or stretched, which may carry one component on it.
class GuiImage : public GuiComponentBase {
public:
    explicit GuiImage(std::string componentId);

    GuiComponentPtr getChild(const std::string& componentId) const override;
    void setRootGui(const std::weak_ptr<GuiRoot>& root) override;

    /// Drawn at one half-point for each of its pixels, unless `imageSize` says otherwise.
    platform::ImagePtr image;
    /// The size at which a plain image is drawn; a zero width or height draws it at the bitmap's
    /// own size, a half-point for each pixel. Kept, but without effect on a stretched image or a
    /// button: those are drawn at their bitmap's size, grown around their child. The map reads the
    /// low 32 bits of each; one whose pixels pass what 32 bits hold is the most that they hold.
    GuiSize imageSize;

    const GuiEdgeInsets& imageStretch() const { return _imageStretch; }
    /// Non-zero insets make a plain image a stretched one for good.
    void setImageStretch(const GuiEdgeInsets& insets);

    const GuiComponentPtr& child() const { return _child; }
    /// The new child takes this image's GUI.
    void setChild(GuiComponentPtr child);

protected:
    GuiImage(std::string componentId, GuiComponentType type);

private:
    GuiEdgeInsets _imageStretch;
    GuiComponentPtr _child;
};

/// An image that can be tapped, with a second bitmap shown while it is pressed. Its image and
/// pressed image are drawn stretched by `imageStretch`, at the bitmap's own size.
class GuiButton : public GuiImage {
public:
    explicit GuiButton(std::string componentId);

    platform::ImagePtr pressedImage;
    /// Kept, but the pressed image is drawn at the size of the button.
    GuiSize pressedImageSize;
};

/// Frames shown one after another, which may carry one component on them.
class GuiAnimatedImage : public GuiComponentBase {
public:
    explicit GuiAnimatedImage(std::string componentId);

    GuiComponentPtr getChild(const std::string& componentId) const override;
    void setRootGui(const std::weak_ptr<GuiRoot>& root) override;

    void addImages(const std::vector<platform::ImagePtr>& images);
    const std::vector<platform::ImagePtr>& images() const { return _images; }

    /// A zero width or height shows the frames at their own size, a half-point for each pixel. As
    /// for `GuiImage`, the map reads the low 32 bits of each.
    GuiSize imageSize;
    /// How long each frame shows, in milliseconds.
    std::uint64_t duration = 0;
    /// How many times the frames play through; 0 plays them without end.
    std::uint64_t playCount = 0;

    const GuiComponentPtr& child() const { return _child; }
    void setChild(GuiComponentPtr child);

    /// These play, stop, resume or pause the animation on the screen; the GUI reports each change
    /// through its animation events. They do nothing while the GUI is gone or in no layer. Where
    /// memory is too short for one, it is dropped with one error line and no event comes: the
    /// animation stays as it was, unless only the telling of its event ran short, in which case
    /// it changes all the same. The event is what says that a change was made.
    void start() const;
    void stop() const;
    void resume() const;
    void pause() const;

private:
    enum class Command { Start, Stop, Resume, Pause };
    void send(Command command) const;
    void _send(Command command) const;

    std::vector<platform::ImagePtr> _images;
    GuiComponentPtr _child;
};

/// A text of one or more runs, each in its own style. The runs are drawn one after another; a
/// "\n" inside a run starts a new line. Of a style only the font size (in half-points), colour and
/// outline count.
class GuiText : public GuiComponentBase {
public:
    explicit GuiText(std::string componentId);

    void addText(std::string text, const TextStyle& style);
    /// These throw `std::out_of_range` for an index outside 0 to `textCount() - 1`.
    const std::string& text(std::int64_t index) const;
    const TextStyle& textStyle(std::int64_t index) const;
    std::int64_t textCount() const { return static_cast<std::int64_t>(_texts.size()); }
    /// Replaces a run's text, and its style when one is given; an index outside the runs changes
    /// nothing.
    void updateText(std::int64_t index, std::string text,
                    const std::optional<TextStyle>& style = std::nullopt);

    const std::vector<std::pair<std::string, TextStyle>>& texts() const { return _texts; }

private:
    std::vector<std::pair<std::string, TextStyle>> _texts;
};

}  // namespace orvex::maps
