#pragma once

#include "low/a/A.h"
#include <vector>
