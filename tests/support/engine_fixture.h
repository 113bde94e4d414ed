// The fixture most tests start from: a fresh engine for the test, and a capture of what it logs.
// The log capture is made after the engine, so it sees the whole test.
#pragma once

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace test_support {

class EngineTest : public ::testing::Test {
  protected:
    // Frames of game time, one a frame of the given length.
    void Steps(int frames, float dt = 0.016f) {
        for (int i = 0; i < frames; ++i)
            engine.Step(dt);
    }

    engine::Engine engine;
    engine::LogCapture log;
};

}  // namespace test_support
