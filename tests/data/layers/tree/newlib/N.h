#pragma once

#include "high/H.h"
