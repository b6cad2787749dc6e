#include "core/expected_loops.h"
