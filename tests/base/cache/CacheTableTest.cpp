/*
 * Tests a cache that makes room by dropping a fifth of its capacity, least recently used first, as
 * soon as it is full. Items go in under string keys, acquireItem() renews them, and evicted
 * objects are either let go or appended to a list of the caller. Weak pointers show when the table
 * has really given up an object.
 */
#include "base/cache/CacheTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvex::base::cache {
namespace {

std::shared_ptr<object::IObject> makeObject() {
    return std::make_shared<object::ObjectBase<object::IObject>>();
}

TEST(CacheTable, DropsTheOldestFifthOnReachingItsCapacity) {
    // The fifth is rounded down but is at least one: 60 / 5 = 12 and 9 / 5 = 1, while with a
    // capacity of 1 each item goes as soon as it is added. A capacity of 0 means no limit. With 59
    // of 60 nothing goes yet.
    const struct {
        int capacity, added, dropped;
    } cases[] = {{60, 59, 0}, {60, 60, 12}, {45, 45, 9}, {9, 9, 1}, {1, 3, 3}, {0, 100, 0}};
    for (const auto& c : cases) {
        CacheTable table(c.capacity);
        for (int i = 0; i < c.added; ++i) {
            table.addItem(std::to_string(i), makeObject());
        }
        for (int i = 0; i < c.added; ++i) {
            EXPECT_EQ(table.existItem(std::to_string(i)), i >= c.dropped) << c.capacity << " " << i;
        }
    }
}

TEST(CacheTable, HandsWhatItEvictsToTheCallerWhenAsked) {
    CacheTable table(5);
    std::vector<std::shared_ptr<object::IObject>> added;
    std::vector<std::shared_ptr<object::IObject>> evicted;
    for (int i = 0; i < 5; ++i) {
        added.push_back(makeObject());
        table.addItem(std::to_string(i), added.back(), evicted);
        EXPECT_EQ(evicted.size(), i < 4 ? 0u : 1u);
    }
    EXPECT_EQ(evicted.front(), added.front());
    EXPECT_FALSE(table.existItem("0"));

    // The object lives on in the caller's list alone.
    const std::weak_ptr<object::IObject> first = evicted.front();
    added.clear();
    table.reset();
    EXPECT_FALSE(first.expired());
    evicted.clear();
    EXPECT_TRUE(first.expired());
}

TEST(CacheTable, GivesBackItsLeastRecentlyUsedFifthOnRequestAndNoMoreThanItHolds) {
    CacheTable table(20);
    std::vector<std::shared_ptr<object::IObject>> evicted;
    for (int i = 0; i < 6; ++i) {
        table.addItem(std::to_string(i), makeObject());
    }
    // Makes "0" the most recently used, so the fifth of 20, four items, is 1 to 4.
    table.acquireItem("0");
    table.evictLeastRecent(evicted);
    EXPECT_EQ(evicted.size(), 4u);
    for (const char* kept : {"0", "5"}) {
        EXPECT_TRUE(table.existItem(kept)) << kept;
    }
    table.evictLeastRecent(evicted);
    // The call before took the last two items, so this one finds the table empty and must add
    // nothing.
    table.evictLeastRecent(evicted);
    EXPECT_EQ(evicted.size(), 6u);
    EXPECT_FALSE(table.existItem("0"));
}

TEST(CacheTable, GivesBackOnlyWhatItIsAskedForAndKeepsTheRestInTheirOrder) {
    CacheTable table(20);
    std::vector<std::shared_ptr<object::IObject>> kept;
    for (int i = 0; i < 8; ++i) {
        const auto item = makeObject();
        table.addItem(std::to_string(i), item);
        if (i % 2 == 0) {
            kept.push_back(item);
        }
    }
    // Compares addresses, so it is the object that decides and not its key.
    const auto isEvictable = [&](const object::IObject& item) {
        return std::ranges::none_of(kept, [&](const auto& each) { return each.get() == &item; });
    };
    // The four oldest that may go are 1, 3, 5 and 7; all the even ones stay.
    std::vector<std::shared_ptr<object::IObject>> evicted;
    table.evictLeastRecent(evicted, isEvictable);
    EXPECT_EQ(evicted.size(), 4u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(table.existItem(std::to_string(i)), i % 2 == 0) << i;
    }
    table.evictLeastRecent(evicted, isEvictable);
    EXPECT_EQ(evicted.size(), 4u);
    // Unasked, the oldest go first, as they were before.
    table.evictLeastRecent(evicted);
    EXPECT_EQ(evicted.size(), 8u);
    EXPECT_TRUE(evicted.back() == kept.back());
    EXPECT_FALSE(table.existItem("6"));
    EXPECT_EQ(evicted[4], kept[0]);
}

TEST(CacheTable, AcquiringAnItemSavesItFromEviction) {
    CacheTable table(3);
    table.addItem("a", makeObject());
    table.addItem("b", makeObject());
    table.acquireItem("a");
    // The third item fills the table and one has to go. "b" is now the oldest, because "a" was
    // acquired after it.
    table.addItem("c", makeObject());
    EXPECT_TRUE(table.existItem("a"));
    EXPECT_FALSE(table.existItem("b"));

    table.reset();
    EXPECT_FALSE(table.existItem("a"));
}

TEST(CacheTable, KeepsTheFirstObjectUnderAKeyUntilEitherIsEvicted) {
    CacheTable table(3);
    const auto first = makeObject();
    table.addItem("a", first);
    table.addItem("a", makeObject());
    EXPECT_EQ(table.acquireItem("a"), first);

    // Both objects under "a" take a slot, so "b" is the third. The second "a" is evicted as the
    // least recently used, and the key goes with it even though the first object was just
    // acquired.
    table.addItem("b", makeObject());
    EXPECT_FALSE(table.existItem("a"));
}

TEST(CacheTable, RemovingAKeyLetsGoOfEveryObjectUnderIt) {
    CacheTable table(3);
    auto first = makeObject();
    const std::weak_ptr<object::IObject> kept = first;
    // Moved in, so that the table is the only owner and the weak pointer shows when it lets go.
    table.addItem("a", std::move(first));
    table.addItem("a", makeObject());
    table.acquireItem("a");
    // The second "a", used least recently, goes, and takes the key with it: the first is left
    // holding a slot, found by no key.
    table.addItem("b", makeObject());
    ASSERT_FALSE(table.existItem("a"));
    ASSERT_FALSE(kept.expired());

    // The key can no longer be found, yet removing it must still free the object left in its slot.
    table.removeItem("a");
    EXPECT_TRUE(kept.expired());
    EXPECT_TRUE(table.existItem("b"));
    table.removeItem("b");
    EXPECT_FALSE(table.existItem("b"));
}

}  // namespace
}  // namespace orvex::base::cache
