#include "high/H.h"

#include "low/a/A.h"
#include "low/b/B.h"
