#pragma once

#include "low/b/B.h"
