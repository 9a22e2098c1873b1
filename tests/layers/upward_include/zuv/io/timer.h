// A file of the layer above, which may include from the one below.
#pragma once
#include "zuv/common/clock.h"
