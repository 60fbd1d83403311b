/*
 * Keeps each requested load in a map by tile key, with its command and callback, until the test
 * answers it.
 */
#include "support/map/HandFedContent.h"

#include <gtest/gtest.h>

#include <new>

#include "base/command/Command.h"

namespace orvex::test {

HandFedContent::Command HandFedContent::load(const content::LoadingOption& option,
                                             content::ContentCallback callback) {
    // Thrown before anything is recorded, so a refused load appears in neither `requests()` nor
    // `pending()`.
    if (_refusesLoads) {
        throw std::bad_alloc();
    }
    Load& load = _loads[option.tileKey];
    EXPECT_TRUE(!load.command || load.command->isCancelled()) << "a tile was requested twice";
    load = {std::make_shared<base::command::Command>(), std::move(callback)};
    _requests.push_back(option);
    return load.command;
}

std::vector<content::TileKey> HandFedContent::pending() const {
    std::vector<content::TileKey> keys;
    for (const auto& [key, load] : _loads) {
        if (!load.command->isCancelled()) {
            keys.push_back(key);
        }
    }
    return keys;
}

void HandFedContent::answer(const content::TileKey& key, const Object& result) {
    // Taken out of the map before the callback runs, so that the callback may request the same
    // tile again.
    const auto load = _loads.extract(key);
    ASSERT_TRUE(load && load.mapped().command->excute()) << "the tile is not in flight";
    load.mapped().callback(result);
}

}  // namespace orvex::test
