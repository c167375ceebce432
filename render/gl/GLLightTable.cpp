/*
 * Keeps one shared light table, created on first use, whose reset zeroes only the counts.
 */
#include "render/gl/GLLightTable.h"

namespace qx {

GLLightTable& glLightTable() {
    static GLLightTable table;
    return table;
}

void resetGLLightTable() {
    GLLightTable& t = glLightTable();
    t.lightCount = 0;
    t.plainCount = 0;
    t.spotCount = 0;
}

} // namespace qx
