#include "text/format_fixed.h"
