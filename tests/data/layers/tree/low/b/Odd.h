#pragma once

#include <high/H.h>
#include "Bare.h"
#include "elsewhere/E.h"
