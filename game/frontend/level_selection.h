#pragma once
// The level selection: LevelChecker shows the level entries as far as the stored progress
// allows, Level_s pages from one entry to its neighbours.

#include <vector>

#include "engine/scene/fields.h"

namespace game {

class LevelChecker : public si::Component {
public:
    static constexpr const char* kTypeName = "LevelChecker";

    std::vector<si::ObjectRef> Levels;  // one entry per level, level 1 first; each carries a Button

    static void describe(si::TypeBuilder<LevelChecker>& t);
    void on_enabled() override;
};

class Level_s : public si::Component {
public:
    static constexpr const char* kTypeName = "Level_s";

    si::ObjectRef Next_Levels;
    si::ObjectRef Previous;

    static void describe(si::TypeBuilder<Level_s>& t);
    void Btn_Next();
    void Btn_Previous();
};

}  // namespace game
