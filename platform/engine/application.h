// What the program knows of itself and the device it runs on.
#pragma once

namespace engine {

class Application {};

}  // namespace engine
