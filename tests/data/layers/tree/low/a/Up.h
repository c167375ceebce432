#pragma once

#include "low/a/A.h"
#include "low/b/B.h"
