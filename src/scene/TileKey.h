#pragma once

#include "content/TileKey.h"

namespace orvex::scene {

/// The content layer's tile address (`content/TileKey.h`), under the scene's name.
using content::TileKey;

}  // namespace orvex::scene
