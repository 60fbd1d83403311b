/*
 * Checks the partition that decides which label chunks may be placed on the screen and which label
 * a touch finds. A build divides the viewport, widened by a margin, into cells; registChunk then
 * places a chunk unless it collides with a chunk of a competing policy in a shared cell, and reset
 * empties the cells for the next round. The first tests pin down single rules with hand-picked
 * boxes. The random ones place thousands of chunks and compare the answers with a plain test of
 * pairs, or with a second partition that is fed the same chunks.
 */
#include "physics/bvh/LabelBVHNode.h"

#include <gtest/gtest.h>

#include <random>

#include "geometry/label/ILabel.h"
#include "geometry/label/LabelFactory.h"
#include "math/intersection/Ray.h"
#include "physics/chunk/LabelChunk.h"
#include "physics/pick/Collision.h"
#include "support/base/FailingAllocation.h"
#include "support/map/MapView.h"

namespace orvex::physics::bvh {

namespace {

using geometry::label::ILabel;
using math::Box2f;
using Names = std::vector<std::string>;

// Owns a map view, a built partition and the labels of the chunks made for it. The partition is
// initialised from the view and the clickable names, so it has to be declared after both: members
// are initialised in the order of declaration.
class LabelPartition : public testing::Test {
protected:
    LabelPartition() { resize(2100, 500); }

    // The build takes the screen size from the view, so the viewport must be set first.
    void resize(int width, int height) {
        _map.view().setViewport({0, 0, width, height});
        _partition.build();
    }

    // The chunks get a bare pointer, so _labels keeps the label alive for the whole test. The
    // pointer stays good when the vector grows, because only the shared pointers move, not the
    // labels.
    const ILabel* makeLabel(const std::string& id, bool clickable = true) {
        const auto& label =
            _labels.emplace_back(geometry::factory::LabelFactory::CreatePointLabel(_map.view()));
        geometry::label::LabelData data;
        data.id = id;
        data.layerName = "shops";
        data.clickable = clickable;
        label->setData(data);
        return label.get();
    }

    /// The chunk of a new label, which keeps `padding` pixels free around `box`.
    template <class Chunk = chunk::PointLabelIconChunk>
    std::shared_ptr<ILabelChunk> makeChunk(const Box2f& box, float padding = 0,
                                           const ILabel* label = nullptr) {
        const auto chunk = std::make_shared<Chunk>();
        // A chunk without a given label gets one of its own, because chunks of the same label do
        // not collide and would be placed over each other.
        chunk->setLabel(label ? label : makeLabel(""));
        chunk->setLabelBound(box);
        // Only the competition bound is padded; the label bound stays as drawn. A padding of 5
        // turns 100 to 140 into 95 to 145, and a negative one shrinks the claim below the drawn
        // box.
        chunk->getCompetitionBound().getBound() = {box.min - padding, box.max + padding};
        return chunk;
    }

    // Returns whether the chunk was placed. With the defaults it is filed under "poi" and competes
    // with chunks filed under "poi"; an empty competitor list lets it lie over anything.
    bool place(const std::shared_ptr<ILabelChunk>& chunk, const std::string& own = "poi",
               const Names& competitors = {"poi"}) {
        return _partition.registChunk(chunk, competitors, own);
    }

    std::optional<Collision> touch(double x, double y) {
        math::Rayd ray;
        _map.view().unproject(&ray, {x, y});
        Collision hit;
        return _partition.intersectRay(&hit, ray) ? std::optional(hit) : std::nullopt;
    }

    test::MapView _map{{.width = 64, .height = 64}};
    // The order matters: a touch tries the policies in this order, and labels filed under other
    // names are not found.
    Names _clickable{"marker", "poi"};
    LabelBVHNode _partition{_map.view(), _clickable};
    std::vector<std::shared_ptr<ILabel>> _labels;
};

// The margin adds 50 pixels on each side. 2100 x 500 becomes 2200 x 600 and ends as 4 x 2 cells of
// 550 x 300. 924 x 412 becomes 1024 x 512, which stays whole, and one more row of pixels makes it
// split.
TEST_F(LabelPartition, HalvesTheScreenUntilCellsAreSmallEnough) {
    EXPECT_EQ(_partition.getCellCount(), 8u);
    resize(924, 412);
    EXPECT_EQ(_partition.getCellCount(), 1u);
    resize(924, 413);
    EXPECT_EQ(_partition.getCellCount(), 2u);
}

TEST_F(LabelPartition, ABuildThatMemoryRanShortForIsMadeWholeByTheNextForTheSameScreen) {
    // For each N, the build for a new size has every allocation from the N-th on fail; the next
    // build for that size, memory back, halves it as one that never ran short would, and a chunk
    // is placed in each half and collides there.
    const Box2f left(100, 100, 140, 120);
    // The margined screen runs from -50 to 974 by -50 to 463. Whether it is halved at x = 462 or
    // at y = 206.5, the two boxes lie in different halves.
    const Box2f right(800, 300, 840, 320);
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(testing::Message() << "allocation " << allowed);
        // Going back to another size first gives the build under test work to do, since a build
        // for an unchanged viewport does nothing.
        resize(2100, 500);
        _map.view().setViewport({0, 0, 924, 413});
        bool failed = false;
        {
            // The guard lives only in this block, so memory is back for the next build; hasFailed
            // has to be read before the block ends.
            const test::FailingAllocation failing(allowed, 1L << 40);
            try {
                _partition.build();
            } catch (const std::bad_alloc&) {
            }
            failed = failing.hasFailed();
        }
        _partition.build();
        EXPECT_EQ(_partition.getCellCount(), 2u);
        _partition.reset();
        EXPECT_TRUE(place(makeChunk(left)));
        EXPECT_TRUE(place(makeChunk(right)));
        EXPECT_FALSE(place(makeChunk(right)));
        // Once a build gets by without a failed allocation, larger values of N would repeat the
        // same run. The checks above have still covered that build.
        if (!failed) {
            break;
        }
    }
}

TEST_F(LabelPartition, ChunksCollideOnlyWithOtherLabelsOfCompetingPolicies) {
    const Box2f box(100, 100, 140, 120);
    const auto first = makeChunk(box);
    EXPECT_TRUE(place(first));
    EXPECT_TRUE(place(makeChunk(box, 0, first->getLabel())));
    EXPECT_FALSE(place(makeChunk(box)));
    EXPECT_TRUE(place(makeChunk(box), "marker", {"marker"}));
    // This box ends at x = -51, while the margin starts at -50, so no cell holds it and it is
    // refused although nothing is in its way.
    EXPECT_FALSE(place(makeChunk({-90, 0, -51, 10}))) << "beyond the margin";

    _partition.build();
    EXPECT_FALSE(place(makeChunk(box))) << "building for the same viewport changes nothing";
    _partition.reset();
    EXPECT_TRUE(place(makeChunk(box)));
}

TEST_F(LabelPartition, AKeptListOfCompetitorsIsReadAgainWhenItOrTheListInUseChanges) {
    const Box2f box(100, 100, 140, 120);
    EXPECT_TRUE(place(makeChunk(box)));
    CompetitorNames competitors;
    Names names{"poi"};
    competitors.assign(names);
    EXPECT_FALSE(_partition.registChunk(makeChunk(box), competitors, "road"));

    // This puts {"marker"} in use. If the partition then took the kept list for already read, the
    // next call would compete with "marker", find no such chunk and place it; refusal proves that
    // {"poi"} was read again.
    EXPECT_TRUE(place(makeChunk(box), "road", {"marker"})) << "a plain list in between";
    EXPECT_FALSE(_partition.registChunk(makeChunk(box), competitors, "marker"));

    names = {"marker"};
    competitors.assign(names);
    // The list object is the same but its names have changed. The chunks placed so far are filed
    // under "poi" and "road", so a list of only "marker" meets no competitor.
    EXPECT_TRUE(_partition.registChunk(makeChunk(box), competitors, "marker"));
    names = {"marker"};
    const std::uint64_t version = competitors.getVersion();
    competitors.assign(names);
    EXPECT_EQ(competitors.getVersion(), version) << "the same names keep their version";
}

TEST_F(LabelPartition, IconsKeepTheirPaddingButTextMayEnterIt) {
    // The padding stretches the first icon's claim from 100 to 120 out to -50 to 270. An icon that
    // starts at 260 lies 10 pixels inside it, though the drawn boxes are 140 apart.
    EXPECT_TRUE(place(makeChunk({100, 100, 120, 120}, 150)));
    EXPECT_FALSE(place(makeChunk({260, 100, 280, 120})));
    EXPECT_TRUE(place(makeChunk<chunk::PointLabelTextChunk>({260, 100, 280, 120})));
}

TEST_F(LabelPartition, APointLabelFitsIntoTheBendOfARoadNameInEitherOrder) {
    const auto road = std::make_shared<chunk::PolylineLabelChunk>();
    road->setLabel(makeLabel("road"));
    for (auto* bound :
         {&road->getLabelBound().getBound(), &road->getCompetitionBound().getBound()}) {
        *bound = {{0, 0, 200, 200}, {{0, 0, 20, 20}, {180, 180, 200, 200}}};
    }
    // This box lies inside the name's 200 pixel square but clear of both glyphs, while the next
    // one overlaps the glyph that starts at 180. Comparing enclosing boxes alone would refuse
    // both.
    const auto inTheBend = makeChunk({120, 20, 160, 60});
    const auto onAGlyph = makeChunk({170, 170, 190, 190});

    EXPECT_TRUE(place(road) && place(inTheBend));
    EXPECT_FALSE(place(onAGlyph));
    _partition.reset();
    EXPECT_TRUE(place(inTheBend) && place(road));
}

TEST_F(LabelPartition, ARefusedOrWithdrawnChunkLeavesNothingInAnyCell) {
    // Cells meet at x = 1050.
    const Box2f left(1000, 100, 1020, 120);
    EXPECT_TRUE(place(makeChunk({1080, 100, 1100, 120})));
    // The chunk spans both cells but collides only in the right one, with the icon at 1080. Were
    // it left behind in the left cell, the chunk at 1000 to 1020 below would be refused.
    EXPECT_FALSE(place(makeChunk({1000, 100, 1100, 120})));

    const auto earlier = makeChunk(left);
    const auto later = makeChunk({1030, 100, 1070, 120});
    EXPECT_TRUE(place(earlier) && place(later));
    // The later chunk reaches from 1030 into the left cell too, so it is the last one there and
    // this call removes nothing. Withdrawals have to run in the reverse order of placing, as the
    // two calls further down do.
    _partition.removeLastRegisteredChunk(earlier, "poi");
    EXPECT_FALSE(place(makeChunk(left))) << "it was not the last";

    _partition.removeLastRegisteredChunk(later, "poi");
    _partition.removeLastRegisteredChunk(earlier, "poi");
    // The box covers both withdrawn places and both cells, and ends at 1070, short of the icon at
    // 1080. It fits only if neither cell kept a trace.
    EXPECT_TRUE(place(makeChunk({1000, 100, 1070, 120})));
}

TEST_F(LabelPartition, AgreesWithTestingEveryPair) {
    resize(900, 400);  // One cell, so that every pair competes.
    std::mt19937 random(3);
    const auto between = [&](float low, float high) {
        return std::uniform_real_distribution(low, high)(random);
    };

    std::vector<std::shared_ptr<ILabelChunk>> placed;
    for (int i = 0; i < 1500; ++i) {
        // The corner stays within the margined screen, -50 to 950 by -50 to 450, so that the cell
        // holds each chunk. One outside would be refused for having no cell, which the plain pair
        // test does not model.
        const math::Vector2f corner(between(-50, 950), between(-50, 450));
        const Box2f box(corner, corner + math::Vector2f(between(1, 90), between(1, 20)));
        const float padding = between(-1, 8);
        const auto chunk =
            i % 2 ? makeChunk(box, padding) : makeChunk<chunk::PointLabelTextChunk>(box, padding);

        const bool free =
            std::ranges::none_of(placed, [&](const auto& other) { return chunk->compete(*other); });
        ASSERT_EQ(place(chunk), free) << i;
        if (free) {
            placed.push_back(chunk);
        }
    }
    // Without a fair number of placed chunks, the comparison would hold for lack of anything to
    // collide with.
    EXPECT_GT(placed.size(), 100u);
}

TEST_F(LabelPartition, AgreesWithTestingEveryPairThatSharesACell) {
    // The margined screen, halved into 4 x 2 cells of 550 x 300 pixels.
    const std::vector<float> columns{-50, 500, 1050, 1600, 2150};
    const std::vector<float> rows{-50, 250, 550};
    // Works out by hand which cells hold a box, numbered row * 4 + column from 0 to 7. A box that
    // merely touches an edge counts for the cells on both sides of it.
    const auto cellsOf = [&](const Box2f& box) {
        std::vector<int> cells;
        for (std::size_t row = 0; row + 1 < rows.size(); ++row) {
            for (std::size_t column = 0; column + 1 < columns.size(); ++column) {
                if (box.intersect(
                        {columns[column], rows[row], columns[column + 1], rows[row + 1]})) {
                    cells.push_back(static_cast<int>(row * 4 + column));
                }
            }
        }
        return cells;
    };

    std::mt19937 random(7);
    const auto between = [&](float low, float high) {
        return std::uniform_real_distribution(low, high)(random);
    };
    // A third of the coordinates lie on an edge between cells, where both cells hold the chunk.
    const auto near = [&](const std::vector<float>& edges, float low, float high) {
        if (random() % 3 == 0) {
            return edges[random() % edges.size()];
        }
        return between(low, high);
    };

    struct Placed {
        std::shared_ptr<ILabelChunk> chunk;
        std::vector<int> cells;
        std::string policy;
    };
    std::vector<Placed> placed;
    std::size_t placedOverOthers = 0;
    for (int i = 0; i < 3000; ++i) {
        const math::Vector2f corner(near(columns, -120, 2200), near(rows, -120, 600));
        math::Vector2f size(between(1, 120), between(1, 30));
        if (random() % 4 == 0) {
            size = {near(columns, 0, 600) - corner.x, near(rows, 0, 300) - corner.y};
            // The chosen edge may lie left of or above the corner, which would give a negative
            // size; it is cut to zero, leaving a box without width or height.
            size = {std::max(size.x, 0.0f), std::max(size.y, 0.0f)};
        }
        const Box2f box(corner, corner + size);
        // The cells follow from the drawn box, not the padded one. A wide padding can thus reach a
        // competitor in a cell that the chunk itself is not in, and that must not refuse it.
        const float padding = random() % 5 == 0 ? between(20, 80) : between(-1, 8);
        const auto chunk =
            i % 3 ? makeChunk(box, padding) : makeChunk<chunk::PointLabelTextChunk>(box, padding);
        const std::string own = i % 4 == 0 ? "road" : "poi";
        const Names competitors = i % 2 ? Names{"poi"} : Names{"poi", "road"};

        const std::vector<int> cells = cellsOf(box);
        // Only the new chunk's list of competitors counts here. A "road" chunk already placed does
        // not stop a newcomer that competes with "poi" alone.
        const auto collides = [&](const Placed& other) {
            const bool shareACell = std::ranges::any_of(
                cells, [&](int cell) { return std::ranges::count(other.cells, cell) > 0; });
            return shareACell && std::ranges::count(competitors, other.policy) > 0 &&
                   chunk->compete(*other.chunk);
        };
        const bool free = !cells.empty() && std::ranges::none_of(placed, collides);
        if (!cells.empty() && free) {
            // Counts placed chunks that overlap a competitor without sharing a cell with it. The
            // test needs some of these, or it could not tell the partition from a plain test of
            // all pairs.
            placedOverOthers += std::ranges::count_if(placed, [&](const Placed& other) {
                                    return std::ranges::count(competitors, other.policy) > 0 &&
                                           chunk->compete(*other.chunk);
                                }) > 0;
        }
        ASSERT_EQ(place(chunk, own, competitors), free) << i;
        if (free) {
            placed.push_back({chunk, cells, own});
        }
    }
    EXPECT_GT(placed.size(), 200u);
    EXPECT_GT(placedOverOthers, 0u) << "overlaps that share no cell do not count";
}

/// Icons that claim their place by a copy of their boxes get the same answers as those that are
/// read through their chunks, against icons, texts and their own label's parts.
TEST_F(LabelPartition, AnIconClaimedByItsBoxesIsPlacedAsItsChunkWould) {
    // The reference partition sees the same sequence of chunks and withdrawals, so that both hold
    // the same content before each comparison.
    LabelBVHNode byChunk(_map.view(), _clickable);
    byChunk.build();
    const CompetitorNames all = [] {
        CompetitorNames names;
        Names list{"poi", "road"};
        names.assign(list);
        return names;
    }();
    const CompetitorNames own = [] {
        CompetitorNames names;
        Names list{"poi"};
        names.assign(list);
        return names;
    }();

    std::mt19937 random(11);
    const auto between = [&](float low, float high) {
        return std::uniform_real_distribution(low, high)(random);
    };
    std::size_t placed = 0;
    std::size_t refused = 0;
    const ILabel* label = makeLabel("");
    math::Vector2f corner;
    for (int i = 0; i < 3000; ++i) {
        // Every third part belongs to the label of the part before it, and lies over it.
        if (i % 3 != 1) {
            label = makeLabel("");
            corner = {between(-120, 2200), between(-120, 600)};
        } else {
            corner += math::Vector2f(between(-10, 10), between(-10, 10));
        }
        const Box2f box(corner, corner + math::Vector2f(between(1, 120), between(1, 30)));
        const float padding = random() % 5 == 0 ? between(20, 80) : between(-1, 8);
        const bool text = i % 4 == 3;
        const auto chunk = text ? makeChunk<chunk::PointLabelTextChunk>(box, padding, label)
                                : makeChunk(box, padding, label);
        const std::string name = i % 5 == 0 ? "road" : "poi";
        const CompetitorNames& competitors = i % 2 ? own : all;

        const bool expected = byChunk.registChunk(chunk, competitors, name);
        // The claim copies both boxes but only points at the local shared pointer, so chunk has to
        // outlive the call.
        const BoxClaim claim{.drawn = chunk->getLabelBound().getBound(),
                             .claimed = chunk->getCompetitionBound().getBound(),
                             .label = label,
                             .chunk = &chunk};
        const bool got = text ? _partition.registChunk(chunk, competitors, name)
                              : _partition.registChunk(claim, competitors, name);
        // Stops at the first difference, because from there on the two partitions would hold
        // different chunks and later answers could not be compared.
        ASSERT_EQ(got, expected) << i;
        (expected ? placed : refused) += 1;
        // Withdrawing straight after placing keeps to the rule that only the last chunk of a cell
        // can be taken out.
        if (expected && i % 7 == 0) {
            byChunk.removeLastRegisteredChunk(chunk, name);
            _partition.removeLastRegisteredChunk(chunk, name);
        }
    }
    EXPECT_GT(placed, 200u);
    EXPECT_GT(refused, 200u);
}

TEST_F(LabelPartition, AfterForgettingItsPolicyNamesItStillWithdrawsByName) {
    const Box2f box(100, 100, 140, 120);
    for (int i = 0; i < 300; ++i) {
        EXPECT_TRUE(place(makeChunk(box), "layer " + std::to_string(i), {}));
    }
    EXPECT_TRUE(place(makeChunk(box), "poi", {}));
    _partition.reset();  // Past 256 names, they are forgotten.

    const auto first = makeChunk(box);
    EXPECT_TRUE(place(first, "poi", {}));
    _partition.removeLastRegisteredChunk(first, "poi");
    // This chunk competes with "poi", so it is placed only if the withdrawal by name really
    // emptied the spot. The next one is refused by it, which shows that the name still leads to
    // its chunks.
    EXPECT_TRUE(place(makeChunk(box), "poi", {"poi"}));
    EXPECT_FALSE(place(makeChunk(box), "poi", {"poi"}));
}

TEST_F(LabelPartition, ATouchFindsTheFirstClickableLabelInPolicyOrder) {
    const Box2f box(100, 100, 140, 120);
    const auto marker = makeChunk(box, 0, makeLabel("marker"));
    place(makeChunk(box, 0, makeLabel("not offered")), "road", {});
    place(makeChunk(box, 0, makeLabel("not clickable", false)), "poi", {});
    place(makeChunk(box, 0, makeLabel("poi")), "poi", {});
    place(marker, "marker", {});

    EXPECT_EQ(touch(120, 110).value().id, "marker");
    // A chunk that has been reset is passed over, so the touch falls through to the next clickable
    // policy, although the marker is still registered.
    marker->reset();
    const Collision hit = touch(120, 130).value();  // The pick rectangle reaches up.
    EXPECT_EQ(hit.id, "poi");
    EXPECT_EQ(hit.name, "shops");
    EXPECT_EQ(hit.policyName, "poi");
    EXPECT_FALSE(touch(120, 95));
}

}  // namespace

}  // namespace orvex::physics::bvh
