#pragma once
// Small boards written in the level text format, top row first.
#include <gtest/gtest.h>

#include <string>

#include "rules/LevelText.h"

namespace lamplight::test {

inline LevelData Board(const std::string& rows) {
    std::string error;
    auto src = ParseLevelText("level 1\ngrid\n" + rows, "fixture", &error);
    EXPECT_TRUE(src) << error;
    return src ? src->level : LevelData{};
}

}  // namespace lamplight::test
