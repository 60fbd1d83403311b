#pragma once

#include <map>
#include <memory>
#include <string>

#include "content/asset/AssetManager.h"

namespace orvex::test {

/// Contents by resource name, such as "svc/config/terrains/world".
using AssetFiles = std::map<std::string, std::string>;

/// An asset manager whose bundle is just these files.
std::shared_ptr<content::asset::AssetManager> makeMemoryAssets(AssetFiles files = {});

/// An asset manager over the built bundle, with `overrides` laid on top.
std::shared_ptr<content::asset::AssetManager> makeBundleAssets(AssetFiles overrides = {});

/// A PNG file of one colour, given as 0xRRGGBBAA.
std::string makePng(unsigned width, unsigned height, image::PixelFormat format, std::uint32_t rgba);

}  // namespace orvex::test
