#include "core/extended80.h"
