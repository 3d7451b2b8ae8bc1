#pragma once
// Shared set-up of the presentation tests: registered types, a quiet log, level grids.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/EngineTypes.h"
#include "presentation/PresentationTypes.h"
#include "rules/LevelData.h"

namespace lamplight::testing {

inline constexpr double kDt = 1.0 / 60.0;

class PresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterEngineTypes();
        RegisterPresentationTypes();
        engine::Log::SetSink(nullptr);
        engine::Log::ClearCapture();
    }
};

// A level record whose grid is W columns by H rows of empty cells.
inline LevelData Grid(int w, int h) {
    LevelData d;
    d.levelLayout = CellGrid(w, h);
    return d;
}

using engine::Angle;

}  // namespace lamplight::testing
