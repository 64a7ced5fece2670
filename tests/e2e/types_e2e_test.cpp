// `silent-isle types`: the type reference as a tester reads it and as the docs script takes it.

#include <gtest/gtest.h>

#include <tuple>

#include "support/run_game.h"

namespace si {
namespace {

using json = nlohmann::json;

// Gives the first entry with that name, or nullptr when there is none. The pointer leads into
// `list`, so the list must outlive it; here it is `types` or an array inside it.
const json* find_named(const json& list, const std::string& name) {
    for (const json& e : list)
        if (e["name"] == name) return &e;
    return nullptr;
}

TEST(TypesCommand, ListsEveryTypeWithFieldsDefaultsDescriptionsOperationsAndRoutines) {
    test::TempFolder tmp;
    auto r = test::run_game({"types", "--json"}, tmp.path);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Standard output has to be one JSON document and nothing else, since a stray line would make
    // parse throw.
    const json types = json::parse(r.out);

    struct FieldCase {
        const char* type;
        const char* field;
        const char* type_name;
        json default_value;
        const char* constraint;
        bool required;
        bool described;
    };
    // Defaults are compared as JSON values, so 1 matches 1.0 as well. An empty constraint still
    // needs the key present, holding an empty string.
    const FieldCase fields[] = {
        {"Button", "interactable", "bool", true, "", false, true},
        {"Button", "on_click", "list of binding {target, operation, arg}", json::array(), "", false, true},
        {"Image", "color", "colour", {1, 1, 1, 1}, "", false, true},  // taken from Graphic
        {"Image", "fill_amount", "float", 1, "", false, true},
        {"Text", "font_size", "int", 14, "at least 1, at most 1024", false, true},
        {"GameManager", "uicontroller", "UIController (the object that carries it)", nullptr, "", true, true},
        {"AdNetworkSettings", "request_fill", "float", 1, "at least 0, at most 1", false, true},
    };
    for (const FieldCase& c : fields) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        const json* t = find_named(types, c.type);
        // ASSERT rather than EXPECT, because the pointer is dereferenced next; a missing type ends
        // the whole test, later rows included.
        ASSERT_NE(t, nullptr);
        const json* f = find_named((*t)["fields"], c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ((*f)["type"], c.type_name);
        EXPECT_EQ((*f)["default"], c.default_value);
        EXPECT_EQ((*f)["constraint"], c.constraint);
        EXPECT_EQ((*f)["required"], c.required);
        // Only the presence of a description is compared, so its wording can change freely.
        EXPECT_EQ(!(*f)["description"].get<std::string>().empty(), c.described) << (*f)["description"];
    }

    const json* gm = find_named(types, "GameManager");
    ASSERT_NE(gm, nullptr);
    // The first element spells out std::tuple so that the braced second one has a type to convert
    // to.
    for (auto [kind, name, arg] :
         {std::tuple{"operations", "ReturnFromLock", "bool"}, {"routines", "LevelComplete", "none"}}) {
        SCOPED_TRACE(name);
        const json* call = find_named((*gm)[kind], name);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ((*call)["arg"], arg);
        EXPECT_FALSE((*call)["description"].get<std::string>().empty());
    }
    const json* graphic = find_named(types, "Graphic");
    ASSERT_NE(graphic, nullptr);
    EXPECT_TRUE((*graphic)["abstract"].get<bool>());
    // Image is sure to be found here: its rows in the table would have ended the test otherwise.
    EXPECT_EQ((*find_named(types, "Image"))["bases"], json({"Graphic"}));
    // Strictly ascending names rule out duplicates too, so find_named's first match is the only
    // one.
    for (size_t i = 1; i < types.size(); ++i) EXPECT_LT(types[i - 1]["name"], types[i]["name"]);

    auto text = test::run_game({"types"}, tmp.path);
    ASSERT_EQ(text.exit_code, 0) << text.err;
    // The leading newline ties Button to the start of a line, so a longer name ending in it cannot
    // match.
    EXPECT_NE(text.out.find("\nButton\n  interactable: bool = true - whether it can be pressed"),
              std::string::npos);
    // Ending at the dash leaves the description's text open.
    EXPECT_NE(text.out.find("  uicontroller: UIController (the object that carries it) = null (required) - "),
              std::string::npos);
    EXPECT_NE(text.out.find("  operation ReturnFromLock(bool) - "), std::string::npos);
}

}  // namespace
}  // namespace si
