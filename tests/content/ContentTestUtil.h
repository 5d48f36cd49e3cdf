#pragma once
// Shared set-up of the content tests: an in-memory store for the lock keys, no table left over from
// another test, and small fixture tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/store/Store.h"
#include "game/content/ContentTables.h"
#include "game/newplayer/NewPlayerFeatures.h"

namespace contenttest {

// Parses a fixture or fails the test with the reader's message.
template <class T>
std::unique_ptr<T> ParseOrFail(std::string_view text, std::string_view file = "fixture.json") {
    auto r = T::Parse(file, text);
    if (!r) {
        ADD_FAILURE() << r.ErrorMessage();
        return nullptr;
    }
    return std::move(r).Value();
}

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = eng::Store::OpenMemory();
        previous_ = eng::Store::SetCurrent(store_.get());
        ContentTables::ResetAll();
        NewPlayerFeatures::ResetCache();
    }
    void TearDown() override {
        ContentTables::ResetAll();
        NewPlayerFeatures::ResetCache();
        NewPlayerFeatures::SetTodayProvider(nullptr);
        eng::Store::SetCurrent(previous_);
    }
    eng::Store& store() { return *store_; }

private:
    std::unique_ptr<eng::Store> store_;
    eng::Store* previous_ = nullptr;
};

// A cocktail unit as the table writes it.
inline std::string CocktailJson(std::string_view name, std::string_view klass, std::string_view free = "",
                                int label = 0) {
    return std::string(R"({"resourceName": ")") + std::string(name) + R"(", "labelIndex": )" +
           std::to_string(label) + R"(, "labelSprite": "Art/Cocktails/)" + std::string(name) +
           R"(_label.png", "liquidTexture": "Art/Cocktails/)" + std::string(name) +
           R"(_liquid.png", "liquidTextureShaken": "Art/Cocktails/)" + std::string(name) +
           R"(_liquid_shaken.png", "initialClass": ")" + std::string(klass) + R"(", "freeIngredients": [)" +
           std::string(free) + "]}";
}

// A floater template with a unit square collider inside a 100 px sprite at 100 px per unit.
inline std::string FloaterJson(std::string_view sprite, float mass = 0.3f) {
    return std::string(R"({"sprite": ")") + std::string(sprite) +
           R"(", "width": 100, "height": 100, "pixelsPerUnit": 100, "collider": [[0.1, 0.1], [0.9, 0.1], [0.9, 0.9], [0.1, 0.9]], "mass": )" +
           std::to_string(mass) + "}";
}

// An ingredient unit as the table writes it.
inline std::string IngredientJson(std::string_view alias, std::string_view klass, bool initialLock = false) {
    return std::string(R"({"class": ")") + std::string(klass) + R"(", "alias": ")" + std::string(alias) +
           R"(", "initialLock": )" + (initialLock ? "true" : "false") +
           R"(, "shopSpritePath": "Art/Ingredients/)" + std::string(alias) + R"(_card.png", "floaters": [)" +
           FloaterJson("Art/Ingredients/x_floater.png") + "]}";
}

}  // namespace contenttest
