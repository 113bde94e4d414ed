// Registers the UI components with the type registry, so templates can make and bind them.
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterUiTypes();

}  // namespace engine
