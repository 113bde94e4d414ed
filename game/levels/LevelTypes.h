// Makes the level base and the levels' own component classes known to the type registry.
#pragma once

void RegisterLevelTypes();
