#pragma once

#include <map>
#include <memory>
#include <string>

#include "content/asset/AssetManager.h"

namespace orvex::test {

/// Resource names and their content.
using AssetFiles = std::map<std::string, std::string>;

/// An asset manager over the built resource bundle. `overrides` add to its files or replace them.
std::shared_ptr<content::asset::AssetManager> makeBundleAssets(AssetFiles overrides = {});

}  // namespace orvex::test
