// Stored settings: integers, floats and strings by key.
#pragma once

namespace engine {

class Prefs {};

}  // namespace engine
