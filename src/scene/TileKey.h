#pragma once

#include "content/TileKey.h"

namespace orvex::scene {

using content::TileKey;

}  // namespace orvex::scene
