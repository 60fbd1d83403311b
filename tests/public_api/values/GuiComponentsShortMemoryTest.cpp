// This program's operator new, which lets an allocation fail.
#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"

#include <gtest/gtest.h>
#include <orvex/maps/GuiComponents.h>

#include <functional>
#include <memory>
#include <string>

namespace orvex::maps {
namespace {

/// Runs `change` on a fresh `T` with the N-th allocation failing, for each N until it runs whole:
/// nothing may leave the call, and `check` must find the change made whole or not at all. `make`
/// also makes the host's own arguments, before anything fails.
template <class T>
void sweep(const std::function<std::unique_ptr<T>()>& make, const std::function<void(T&)>& change,
           const std::function<void(const T&, long)>& check) {
    for (long allowed = 0;; ++allowed) {
        const auto made = make();
        bool failed = false;
        {
            const test::FailingAllocation failing(allowed);
            EXPECT_NO_THROW(change(*made)) << "point " << allowed;
            failed = test::FailingAllocation::hasFailed();
        }
        check(*made, allowed);
        if (!failed) {
            return;
        }
    }
}

const std::string kLong(64, 'x');

TEST(GuiComponentsShortOfMemory, ARunOfTextIsAddedWholeOrNotAtAll) {
    TextStyle style;
    style.font = kLong;
    std::string run;
    sweep<GuiText>(
        [&] {
            run = kLong;
            return std::make_unique<GuiText>("text");
        },
        [&](GuiText& text) { text.addText(std::move(run), style); },
        [&](const GuiText& text, long point) {
            if (text.textCount() == 1) {
                EXPECT_EQ(text.text(0), kLong) << "point " << point;
                EXPECT_EQ(text.textStyle(0).font, kLong) << "point " << point;
            } else {
                EXPECT_EQ(text.textCount(), 0) << "point " << point;
            }
        });
}

TEST(GuiComponentsShortOfMemory, ARunChangedKeepsItsTextAndStyleOrTakesBoth) {
    std::optional<TextStyle> style(std::in_place);
    style->font = kLong;
    std::string run;
    sweep<GuiText>(
        [&] {
            run = kLong;
            auto text = std::make_unique<GuiText>("text");
            text->addText("old", {});
            return text;
        },
        [&](GuiText& text) { text.updateText(0, std::move(run), style); },
        [&](const GuiText& text, long point) {
            if (text.text(0) == kLong) {
                EXPECT_EQ(text.textStyle(0).font, kLong) << "point " << point;
            } else {
                EXPECT_EQ(text.text(0), "old") << "point " << point;
                EXPECT_EQ(text.textStyle(0).font, "") << "point " << point;
            }
        });
}

TEST(GuiComponentsShortOfMemory, AChildIsInBothOfItsParentsTablesOrInNeither) {
    const auto child = std::make_shared<GuiImage>(kLong);
    sweep<GuiLayout>([] { return std::make_unique<GuiLayout>("main"); },
                     [&](GuiLayout& layout) { layout.addChild(child); },
                     [&](const GuiLayout& layout, long point) {
                         EXPECT_EQ(layout.hasChildren(), layout.getChild(kLong) == child)
                             << "point " << point;
                     });
}

}  // namespace
}  // namespace orvex::maps
