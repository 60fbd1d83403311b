#include "LabelTest.h"
#include "geometry/label/policy/ExitList.h"

#include <new>
#include <vector>

namespace orvex::geometry::label {
namespace {

using testing::ElementsAre;

class ExitLists : public LabelTest {
protected:
    ExitLists() {
        addPolicy({.name = "p"});
        for (int i = 0; i < 4; ++i) {
            labels.push_back(add("p", {.at = {40.0 + 60.0 * i, 50}}));
            exits.add(labels.back());
        }
    }

    std::vector<const ILabel*> listed() const {
        std::vector<const ILabel*> held;
        for (const auto& label : exits) {
            held.push_back(label.get());
        }
        return held;
    }

    std::vector<PointLabel> labels;
    policy::ExitList exits;
};

// A step that runs short of memory, as a text's quads may, ends the walk: the labels before it
// that ended are dropped, and every other stays listed once, as it was, with no empty entry for
// the frame's count of quads to find.
TEST_F(ExitLists, AStepThatThrowsLeavesEveryLabelThatItDidNotEndListedOnce) {
    int steps = 0;
    EXPECT_THROW(exits.advance([&](ILabel* label) {
        if (steps++ == 2) {
            throw std::bad_alloc();
        }
        return label != labels[0].get();
    }),
                 std::bad_alloc);
    EXPECT_THAT(listed(), ElementsAre(labels[1].get(), labels[2].get(), labels[3].get()));
    EXPECT_FALSE(exits.contains(labels[0].get()));

    exits.add(labels[0]);
    exits.add(labels[1]);
    exits.advance([](ILabel*) { return true; });
    EXPECT_THAT(listed(),
                ElementsAre(labels[1].get(), labels[2].get(), labels[3].get(), labels[0].get()));
}

}  // namespace
}  // namespace orvex::geometry::label
