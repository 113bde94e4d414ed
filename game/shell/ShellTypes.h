// Makes the game shell's component classes known to the type registry, so
// templates can bind their fields and buttons their handlers. Once per process is enough.
#pragma once

void RegisterShellTypes();
