// The scene member classes of the shape subsystem enter the scene's member-class table here. The module calls this
// once at start-up (a static library would drop self-registering objects that nothing references); tests call it
// after resetting the table.
#pragma once

namespace qx {

void registerShapeClasses();

} // namespace qx
