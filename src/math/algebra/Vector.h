#pragma once

// All three sizes of vector.

#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"
#include "math/algebra/Vector4.h"
