#include "text/parse_integer.h"
