#include "core/real6.h"
