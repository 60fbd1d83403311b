// A GUI as a host describes it: a tree of layouts, images, buttons, texts and animations with every
// field taken from the input, its images decoded from the input's own bytes, converted by the
// bridge into the engine's records, built on a screen panel and drawn.

#include <orvex/maps/GuiComponents.h>
#include <orvex/platform/Image.h>

#include <cstring>

#include "Fuzz.h"
#include "app/api/ExternalResourceManager.h"
#include "bridge/GuiComponentConverter.h"
#include "bridge/MapAppModule.h"
#include "support/engine_api/GuiStage.h"

namespace {

using namespace orvex::maps;
using orvex::platform::Image;
using orvex::platform::ImagePtr;

// The root is at depth 0 and only a depth above this is refused, so a tree has at most four
// levels, 0 to 3.
constexpr int kDeepestNesting = 3;
constexpr int kMostChildren = 4;

/// Takes values off the front of the input; past its end every value is zero.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}

    // Copies raw bytes into a zeroed value, so T must be trivially copyable and its byte order is
    // the machine's. When fewer bytes are left than T needs, the rest stay zero: with two left, a
    // four-byte value gets both and two zeros.
    template <class T>
    T take() {
        T value{};
        const std::size_t length = std::min(sizeof(T), _size - _at);
        std::memcpy(&value, _data + _at, length);
        _at += length;
        return value;
    }

    // One byte gives the length modulo 24, so 25 asks for one character. The characters are taken
    // as they stand, so a text may hold zero bytes or broken UTF-8.
    std::string text() {
        const std::size_t length = std::min<std::size_t>(take<std::uint8_t>() % 24, _size - _at);
        std::string result(reinterpret_cast<const char*>(_data + _at), length);
        _at += length;
        return result;
    }

    /// A picture of a few pixels, or one that the input encodes, or none.
    ImagePtr image() {
        switch (take<std::uint8_t>() % 3) {
            case 0: {
                // Each side is 0 to 15, so a side of zero, with no pixels at all, is tried too.
                // The pixels are all one value and use up no input.
                const std::uint32_t width = take<std::uint8_t>() % 16;
                const std::uint32_t height = take<std::uint8_t>() % 16;
                return Image::FromPixels(width, height,
                                         std::vector<std::uint8_t>(width * height * 4, 200));
            }
            case 1: {
                const std::size_t length =
                    std::min<std::size_t>(take<std::uint16_t>() % 2048, _size - _at);
                const ImagePtr image = Image::FromData({_data + _at, length});
                // The whole length is passed over whether or not the bytes decode, so the fields
                // that follow begin at the same place either way.
                _at += length;
                return image;
            }
            default:
                return nullptr;
        }
    }

    // Each byte becomes a channel from 0 to 1: 51 gives 0.2. Braces evaluate from left to right,
    // which keeps the bytes in the order of the channels; the other braced reads here rely on this
    // too.
    Color color() {
        return {take<std::uint8_t>() / 255.0, take<std::uint8_t>() / 255.0,
                take<std::uint8_t>() / 255.0, take<std::uint8_t>() / 255.0};
    }

    GuiSize size() { return {take<std::uint16_t>(), take<std::uint16_t>()}; }

    bool done() const { return _at >= _size; }

private:
    const std::uint8_t* _data;
    std::size_t _size;
    std::size_t _at = 0;
};

// Declared ahead because fillImage and component call each other for nested children.
GuiComponentPtr component(Input& in, int depth);

// The values are signed, so paddings, origins and alignments may be negative.
void fillCommon(Input& in, GuiComponentBase& made) {
    made.setPadding({in.take<std::int16_t>(), in.take<std::int16_t>(), in.take<std::int16_t>(),
                     in.take<std::int16_t>()});
    made.setOrigin({in.take<std::int8_t>(), in.take<std::int8_t>()});
    made.setAlign({in.take<std::int8_t>(), in.take<std::int8_t>()});
}

void fillImage(Input& in, GuiImage& made, int depth) {
    made.image = in.image();
    made.imageSize = in.size();
    made.setImageStretch({in.take<std::uint8_t>(), in.take<std::uint8_t>(), in.take<std::uint8_t>(),
                          in.take<std::uint8_t>()});
    // An odd byte asks for a child, which may still be null when the nesting is too deep or the
    // input has ended.
    if (in.take<std::uint8_t>() % 2) {
        made.setChild(component(in, depth + 1));
    }
}

// Reads one component and, by recursion, those under it. The order of the reads is the format of
// the input: moving one gives saved inputs another meaning.
GuiComponentPtr component(Input& in, int depth) {
    if (depth > kDeepestNesting || in.done()) {
        return nullptr;
    }
    const std::string id = in.text();
    GuiComponentPtr made;
    // If the input ends after the id, this reads zero and makes a layout whose child count is zero
    // too, so the tree closes by itself.
    switch (in.take<std::uint8_t>() % 5) {
        case 0: {
            auto layout = std::make_shared<GuiLayout>(
                id, static_cast<LayoutArrangement>(in.take<std::uint8_t>() % 2));
            layout->showSplitLine = in.take<std::uint8_t>() % 2;
            layout->bgColor = in.color();
            layout->splitLineColor = in.color();
            layout->splitLineWidth = in.take<std::int8_t>();
            // The count is 0 to kMostChildren. A layout at depth 3 still goes round, but each
            // child is then null and is added as null.
            for (int i = in.take<std::uint8_t>() % (kMostChildren + 1); i > 0; --i) {
                layout->addChild(component(in, depth + 1));
            }
            made = layout;
            break;
        }
        case 1: {
            auto image = std::make_shared<GuiImage>(id);
            fillImage(in, *image, depth);
            made = image;
            break;
        }
        case 2: {
            auto button = std::make_shared<GuiButton>(id);
            fillImage(in, *button, depth);
            button->pressedImage = in.image();
            button->pressedImageSize = in.size();
            made = button;
            break;
        }
        case 3: {
            auto text = std::make_shared<GuiText>(id);
            for (int i = in.take<std::uint8_t>() % 4; i > 0; --i) {
                // An odd byte picks a font size from the full 64-bit range, an even one a size
                // from 0 to 255. The two floats further on are raw bits, so they may be infinite
                // or NaN.
                TextStyle style{.fontSize = in.take<std::uint8_t>() % 2 ? in.take<std::uint64_t>()
                                                                        : in.take<std::uint8_t>(),
                                .fontColor = in.color(),
                                .strokeThickness = in.take<std::uint8_t>(),
                                .strokeColor = in.color(),
                                .charSpace = in.take<std::int8_t>(),
                                .lineSpace = in.take<float>(),
                                .aspectRatio = in.take<float>()};
                text->addText(in.text(), style);
            }
            made = text;
            break;
        }
        default: {
            auto animation = std::make_shared<GuiAnimatedImage>(id);
            std::vector<ImagePtr> images;
            for (int i = in.take<std::uint8_t>() % 4; i > 0; --i) {
                images.push_back(in.image());
            }
            animation->addImages(images);
            animation->imageSize = in.size();
            animation->duration = in.take<std::uint16_t>();
            animation->playCount = in.take<std::uint8_t>();
            if (in.take<std::uint8_t>() % 2) {
                animation->setChild(component(in, depth + 1));
            }
            made = animation;
            break;
        }
    }
    // Every case has set the component by now. These bytes come after those of all its children.
    fillCommon(in, *made);
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    // The stage, module and panel are built at the first input and shared by all later ones. The
    // stage and module are never deleted, so the panel's stage outlives it.
    static auto* const stage = [] {
        auto* made = new test::GuiStage({.width = 120, .height = 80});
        made->engine.addManager<app::api::ExternalResourceManager>(*made->view);
        return made;
    }();
    static auto* const module = new bridge::MapAppModule(stage->engine.shared());
    static const auto panel = stage->showPanel([](test::TestPanel&) {});

    Input in(data, size);
    const GuiComponentPtr root = component(in, 0);
    // An empty input makes no component.
    if (!root) {
        return 0;
    }
    const auto record = bridge::GuiComponentConverter::convertGuiComponent(*root, "map", *module);
    if (!record) {
        return 0;
    }
    std::vector<app::api::gui::component::GuiComponentBase*> buttons;
    const auto built = record->build(panel.get(), buttons);
    if (built) {
        panel->addRootComponent(built);
        stage->draw();
        // The panel stays for the next input, so the tree is taken off again; otherwise trees
        // would pile up and each draw would include the earlier ones.
        panel->removeRootComponent(built);
    }
    return 0;
}
