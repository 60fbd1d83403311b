/*
 * Models a tree of GUI components held under a GuiRoot: groups own many children, images and
 * animated images at most one. The link to the root is weak and is pushed down the tree, both when
 * a child is attached and when a parent's own link changes, so a subtree may be built before or
 * after it joins a root. Lookups by ID go down the same tree. Animation commands go the other way,
 * using the root link to find the view name and the engine's GUI manager.
 */
#include <orvex/maps/GuiComponents.h>

#include <stdexcept>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapGuiManagerProtocol.h"

namespace orvex::maps {

namespace {

// What an image or animated image answers: its child's match below it, else the child itself.
GuiComponentPtr findThrough(const GuiComponentPtr& child, const std::string& componentId) {
    if (!child)
        return nullptr;
    // The search goes below the child before testing the child itself, so if both carry the ID,
    // the deeper one wins. A group does the reverse and prefers its direct children.
    if (auto found = child->getChild(componentId))
        return found;
    return child->componentId() == componentId ? child : nullptr;
}

}  // namespace

// Default for components without children. It does not compare the component's own ID; that is
// left to the parent doing the search.
GuiComponentPtr GuiComponentBase::getChild(const std::string&) const {
    return nullptr;
}

void GuiComponentBase::setRootGui(const std::weak_ptr<GuiRoot>& root) {
    _rootGui = root;
}

GuiComponentGroup::~GuiComponentGroup() {
    _children.clear();
    _childrenArray.clear();
}

void GuiComponentGroup::addChild(const GuiComponentPtr& child) {
    if (!child)
        return;
    // Where memory is too short, the child is in neither table.
    detail::DoOrDrop("addChild", [&] {
        // Room in the array is made before the table is touched, so the push_back after it cannot
        // fail on allocation and leave the child in the table alone.
        _childrenArray.reserve(_childrenArray.size() + 1);
        // A second child with the same ID takes over the table entry, while the array keeps both
        // in order of addition.
        _children[child->componentId()] = child;
        _childrenArray.push_back(child);
        child->setRootGui(rootGuiLink());
    });
}

void GuiComponentGroup::removeChild(const std::string& componentId) {
    auto entry = _children.find(componentId);
    if (entry == _children.end())
        return;
    // Moved out before the erase: this pointer keeps the child alive and identifies it in the
    // array search below.
    GuiComponentPtr removed = std::move(entry->second);
    _children.erase(entry);
    // The entry in the dictionary is the latest child of that ID, so it goes from the back.
    for (auto it = _childrenArray.rbegin(); it != _childrenArray.rend(); ++it) {
        if (*it == removed) {
            // Erase needs a forward iterator, and base() of a reverse iterator points one element
            // past it, hence the std::next. In [a, b, c] with it on b, it.base() is c and
            // std::next(it).base() is b. The loop must stop here because the erase invalidates its
            // iterators.
            _childrenArray.erase(std::next(it).base());
            break;
        }
    }
    // An empty link detaches the child and, through its own override, what hangs below it, so
    // animations in it no longer reach the old root.
    removed->setRootGui({});
}

// Direct children are checked first by table lookup; only then is each child's subtree searched in
// turn, and the first match is returned.
GuiComponentPtr GuiComponentGroup::getChild(const std::string& componentId) const {
    if (auto direct = _children.find(componentId); direct != _children.end())
        return direct->second;
    for (const auto& [id, child] : _children) {
        if (auto found = child->getChild(componentId))
            return found;
    }
    return nullptr;
}

void GuiComponentGroup::setRootGui(const std::weak_ptr<GuiRoot>& root) {
    GuiComponentBase::setRootGui(root);
    for (const auto& [id, child] : _children)
        child->setRootGui(root);
}

GuiLayout::GuiLayout(std::string componentId, LayoutArrangement arrangement)
    : GuiComponentGroup(std::move(componentId), GuiComponentType::VerticalLayout) {
    // The arrangement has no field of its own: it is stored as the component type, so the type
    // passed to the base above is only a starting value that this call settles.
    setArrangement(arrangement);
}

LayoutArrangement GuiLayout::arrangement() const {
    return type() == GuiComponentType::VerticalLayout ? LayoutArrangement::Vertical
                                                      : LayoutArrangement::Horizontal;
}

void GuiLayout::setArrangement(LayoutArrangement arrangement) {
    setType(arrangement == LayoutArrangement::Vertical ? GuiComponentType::VerticalLayout
                                                       : GuiComponentType::HorizontalLayout);
}

GuiImage::GuiImage(std::string componentId)
    : GuiImage(std::move(componentId), GuiComponentType::Image) {}

GuiImage::GuiImage(std::string componentId, GuiComponentType type)
    : GuiComponentBase(std::move(componentId), type) {}

GuiComponentPtr GuiImage::getChild(const std::string& componentId) const {
    return findThrough(_child, componentId);
}

void GuiImage::setRootGui(const std::weak_ptr<GuiRoot>& root) {
    GuiComponentBase::setRootGui(root);
    if (_child)
        _child->setRootGui(root);
}

void GuiImage::setImageStretch(const GuiEdgeInsets& insets) {
    _imageStretch = insets;
    // Only a plain Image becomes a StretchedImage; a button shares this setter and must keep its
    // Button type.
    if (!insets.isZero() && type() == GuiComponentType::Image) {
        setType(GuiComponentType::StretchedImage);
    }
}

void GuiImage::setChild(GuiComponentPtr child) {
    _child = std::move(child);
    // Hands over the current root link at once. If this image has no root yet, the child gets its
    // link later through setRootGui.
    if (_child)
        _child->setRootGui(rootGuiLink());
}

GuiButton::GuiButton(std::string componentId)
    : GuiImage(std::move(componentId), GuiComponentType::Button) {}

GuiAnimatedImage::GuiAnimatedImage(std::string componentId)
    : GuiComponentBase(std::move(componentId), GuiComponentType::AnimatedImage) {}

GuiComponentPtr GuiAnimatedImage::getChild(const std::string& componentId) const {
    return findThrough(_child, componentId);
}

void GuiAnimatedImage::setRootGui(const std::weak_ptr<GuiRoot>& root) {
    GuiComponentBase::setRootGui(root);
    if (_child)
        _child->setRootGui(root);
}

void GuiAnimatedImage::addImages(const std::vector<platform::ImagePtr>& images) {
    detail::DoOrDrop("addImages",
                     [&] { _images.insert(_images.end(), images.begin(), images.end()); });
}

void GuiAnimatedImage::setChild(GuiComponentPtr child) {
    _child = std::move(child);
    if (_child)
        _child->setRootGui(rootGuiLink());
}

void GuiAnimatedImage::start() const {
    send(Command::Start);
}
void GuiAnimatedImage::stop() const {
    send(Command::Stop);
}
void GuiAnimatedImage::resume() const {
    send(Command::Resume);
}
void GuiAnimatedImage::pause() const {
    send(Command::Pause);
}

void GuiAnimatedImage::send(Command command) const {
    detail::DoOrDrop("GuiAnimatedImage", [&] { _send(command); });
}

void GuiAnimatedImage::_send(Command command) const {
    // Without a live root, a view name and a manager the command is dropped, not queued: a start
    // sent before the component joins a root has to be sent again.
    const auto root = rootGui();
    if (!root)
        return;
    const auto viewName = root->viewName();
    const auto manager = root->guiManager();
    if (!viewName || !manager)
        return;
    // Reduces the root's type to the two values passed on: 0 stays 0, anything else becomes 1.
    const std::int64_t guiType = root->guiType() == 0 ? 0 : 1;
    switch (command) {
        case Command::Start:
            manager->startAnimationBitmap(componentId(), root->name(), guiType, *viewName);
            break;
        case Command::Stop:
            manager->stopAnimationBitmap(componentId(), root->name(), guiType, *viewName);
            break;
        case Command::Resume:
            manager->resumeAnimationBitmap(componentId(), root->name(), guiType, *viewName);
            break;
        case Command::Pause:
            manager->pauseAnimationBitmap(componentId(), root->name(), guiType, *viewName);
            break;
    }
}

GuiText::GuiText(std::string componentId)
    : GuiComponentBase(std::move(componentId), GuiComponentType::Text) {}

void GuiText::addText(std::string text, const TextStyle& style) {
    detail::DoOrDrop("addText", [&] { _texts.emplace_back(std::move(text), style); });
    // The first run leaves the type as Text and the second switches it to MultiLineText. The check
    // uses the actual size, so an addition that was dropped does not count.
    if (_texts.size() >= 2)
        setType(GuiComponentType::MultiLineText);
}

// The reference points into the run list, so do not hold it across addText, which may move the
// runs. A bad index throws here, while updateText ignores it.
const std::string& GuiText::text(std::int64_t index) const {
    if (index < 0 || index >= textCount())
        throw std::out_of_range("GuiText::text: no such run");
    return _texts[static_cast<std::size_t>(index)].first;
}

const TextStyle& GuiText::textStyle(std::int64_t index) const {
    if (index < 0 || index >= textCount()) {
        throw std::out_of_range("GuiText::textStyle: no such run");
    }
    return _texts[static_cast<std::size_t>(index)].second;
}

void GuiText::updateText(std::int64_t index, std::string text,
                         const std::optional<TextStyle>& style) {
    // The negative check must come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (index < 0 || index >= textCount())
        return;
    auto& run = _texts[static_cast<std::size_t>(index)];
    // The style is copied first: where memory is too short for it, the run stays as it was.
    detail::DoOrDrop("updateText", [&] {
        std::optional<TextStyle> copy = style;
        run.first = std::move(text);
        // With no style given, only the text changes and the run keeps its present style.
        if (copy) {
            run.second = std::move(*copy);
        }
    });
}

}  // namespace orvex::maps
