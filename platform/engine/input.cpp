#include "input.h"

namespace engine {

Input::Input() : source_(&manual_) {}

void Input::SetSource(InputSource* source) {
    source_ = source;
}

void Input::BeginFrame() {}

}  // namespace engine
