#pragma once
// Vectors, matrices and ray tests of the math layer.
#include "platform/math/Collision.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
