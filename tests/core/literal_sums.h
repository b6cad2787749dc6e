// The literal loops live in tests/reference/literal_sums.h (target
// trelisca_reference); this path stays until the benchmarks include that one.
#pragma once

#include "tests/reference/literal_sums.h"
