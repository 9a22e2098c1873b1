// A file of the lowest layer that includes from the layer above it, which the check must refuse.
#include "zuv/common/clock.h"
#include "zuv/io/timer.h"
