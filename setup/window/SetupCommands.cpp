/*
 * Keeps one shared command table, made on first use and emptied in place, so its address stays
 * valid.
 */
#include "setup/window/SetupCommands.h"

namespace qx {

SetupCommands& setupCommands() {
    static SetupCommands commands;
    return commands;
}

void resetSetupCommands() {
    setupCommands() = SetupCommands{};
}

} // namespace qx
