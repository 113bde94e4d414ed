// Audio listener, sources and clips over a backend.
#pragma once

namespace engine {

class AudioSystem {};

}  // namespace engine
