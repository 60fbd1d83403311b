#pragma once

// Vectors, matrices and orientations together.

#include "math/algebra/EulerAngle.h"
#include "math/algebra/Matrix3.h"
#include "math/algebra/Matrix4.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector.h"
