#pragma once

// `SphereT` is `CircleT` about a point of space.

#include "math/algebra/Vector3.h"
#include "math/primitive/Circle.h"
