/*
 * Tests run the settings validator two ways: against the fixture validator and configuration
 * document, and against small inline validators that each exercise one behaviour. A validator is
 * an object holding a "description" tree of type codes (t) with values (v) and a "rules" array.
 * Validate and ValidateInstallerSettings return pass or fail and leave the messages of that call
 * in m_errors, which each check reads right after the call. ErrorLines strips warnings where only
 * the errors matter.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Installer/src/installer/settings/JsonSettingsManager.h"
#include "Installer/src/installer/settings/JsonSettingsManagerImpl.h"
#include "Installer/src/installer/settings/tests/SettingsFixtures.h"

namespace ZundInstaller {
namespace {

using nlohmann::json;
using Testing::ErrorLines;
using Testing::FixtureText;
using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// The installer's own validator against its own embedded settings document.
class EmbeddedValidatorTest : public ::testing::Test {
 protected:
  // The store takes its validator text from this callback, which here reads the validator fixture.
  JsonSettingsManagerImpl store{[] { return FixtureText("validator.json"); }};
  // Each test gets a fresh parse of the configuration fixture, so edits made in one test never
  // reach another.
  json document = json::parse(FixtureText("app-config.json"));
};

TEST_F(EmbeddedValidatorTest, EmbeddedDocumentPassesWithWarningsForUndescribedMembers) {
  EXPECT_TRUE(store.ValidateInstallerSettings(document));
  // Members the description does not cover only warn, so the call passes while m_errors still
  // lists these six lines in this order.
  EXPECT_THAT(store.m_errors,
              ElementsAre("Warning. Unknown value \"installerSettings.embedded\" ",
                          "Warning. Unknown value \"installerSettings.installComponents.features.drives\" ",
                          "Warning. Unknown value \"installerSettings.installComponents.features.send\" ",
                          "Warning. Unknown value \"installerSettings.installComponents.features.sharepoint\" ",
                          "Warning. Unknown value \"installerSettings.show.window.chrome_offer\" ",
                          "Warning. Unknown value \"installerSettings.show.window.chrome_offer_partner_id\" "));
}

TEST_F(EmbeddedValidatorTest, FindingsForChangedDocuments) {
  struct Case {
    const char* pointer;
    const char* value;  // JSON text; nullptr removes the member
    bool valid;
    Lines errors;
  };
  const std::string ui = "installerSettings.ui.";
  // A flag accepts only the integers 1 or 0, so true and 1.0 fail. A bare path line, as for
  // buttons given a string, is what a failing array description reports, and an object where a
  // flag is described fails with no message.
  const Case cases[] = {
      {"/installerSettings/ui/windowSize", nullptr, false, {"Error. \"" + ui + "windowSize\" - is absent"}},
      {"/installerSettings/ui/windowSize",
       "\"large\"",
       false,
       {"Error. \"" + ui + "windowSize\" - should be one of [\"small\" ,\"regular\"]"}},
      {"/installerSettings/shortcut/desktop",
       "true",
       false,
       {"Error. \"installerSettings.shortcut.desktop\" - should be 1 or 0"}},
      {"/installerSettings/shortcut/desktop",
       "2",
       false,
       {"Error. \"installerSettings.shortcut.desktop\" - should be 1 or 0"}},
      {"/installerSettings/shortcut/desktop",
       "1.0",
       false,
       {"Error. \"installerSettings.shortcut.desktop\" - should be 1 or 0"}},
      // An object where a flag is described fails without a line.
      {"/installerSettings/shortcut/desktop", "{}", false, {}},
      {"/installerSettings/shortcut", "\"yes\"", false, {"Error. \"installerSettings.shortcut\" - should be object"}},
      {"/installerSettings/updates/sourcePriorityForMSIs",
       "5",
       false,
       {"Error. \"installerSettings.updates.sourcePriorityForMSIs\" - should be one of [\"server\" ,\"fileSystem\"]"}},
      // The only item description of "buttons" is optional.
      {"/installerSettings/ui/hide/buttons", "[]", true, {}},
      {"/installerSettings/ui/hide/buttons", R"([{"name": "ok", "view": "installView"}])", true, {}},
      {"/installerSettings/ui/hide/buttons", "\"cancel\"", false, {ui + "hide.buttons"}},
      // Members that the description lacks only warn.
      {"/installerSettings/newThing", "{\"a\": 1}", true, {}},
      {"/installerSettings/show/popup/installComplete", "0", true, {}},
  };
  for (const auto& c : cases) {
    // Each case edits its own copy, so one change never leaks into the next case.
    json changed = document;
    const json::json_pointer pointer(c.pointer);
    if (c.value) {
      // Assigning through the pointer adds the member when it is absent, as for newThing.
      changed[pointer] = json::parse(c.value);
    } else {
      // Removal erases the last token from its parent object and leaves the rest of the document
      // as it was.
      changed[pointer.parent_pointer()].erase(pointer.back());
    }
    EXPECT_EQ(store.ValidateInstallerSettings(changed), c.valid) << c.pointer << " = " << (c.value ? c.value : "-");
    // The same store serves every case, so the exact comparison relies on each call replacing
    // m_errors rather than appending to it.
    EXPECT_EQ(ErrorLines(store.m_errors), c.errors) << c.pointer << " = " << (c.value ? c.value : "-");
  }
}

TEST_F(EmbeddedValidatorTest, RulesForbidTheCompletionPopupTogetherWithTheEmailWindow) {
  document["installerSettings"]["show"]["popup"]["installComplete"] = 1;
  document["installerSettings"]["show"]["window"]["emailCollection"] = 1;
  // Setting both flags to 1 triggers a rule keyed on each one, so two rule messages appear; the
  // second is matched only by its start.
  EXPECT_FALSE(store.ValidateInstallerSettings(document));
  EXPECT_THAT(ErrorLines(store.m_errors),
              ElementsAre("Rule processing failed:\n {\n"
                          "    \"conditions\": {\n"
                          "        \"installerSettings.show.popup.installComplete\": 1\n"
                          "    },\n"
                          "    \"shouldBe\": {\n"
                          "        \"installerSettings.show.window.emailCollection\": 0\n"
                          "    }\n"
                          "}",
                          ::testing::StartsWith("Rule processing failed:\n {\n    \"conditions\": {\n        "
                                                "\"installerSettings.show.window.emailCollection\": 1")));
}

// Validation with small validators, one behaviour each.
struct ValidationCase {
  const char* description;
  const char* document;
  bool valid;
  // Every expected message, warnings included, in order.
  Lines lines;
};

// Builds a fresh store and validator from the case, with no rules unless given, then checks the
// result and the exact message list.
void ExpectValidation(const ValidationCase& c, const char* rules = "[]") {
  JsonSettingsManager store;
  const json validator = {{"description", json::parse(c.description)}, {"rules", json::parse(rules)}};
  EXPECT_EQ(store.Validate(json::parse(c.document), validator), c.valid) << c.description << " / " << c.document;
  EXPECT_EQ(store.m_errors, c.lines) << c.description << " / " << c.document;
}

TEST(ValidatorTest, KindsAndTheirMessages) {
  // Type codes seen here are 0 object with member descriptions in v, 1 string, 2 a 1-or-0 flag, 3
  // integer and 4 one of the values in v; for other codes v pins an exact value. The choice
  // message lists values as text with fractions dropped, so 2.7 shows as 2 and null as empty. A
  // choice without v, or code 9, fails with the bare member name. An extra object member warns as
  // an unknown node, and an extra scalar member warns as an unknown value.
  const ValidationCase cases[] = {
      {R"({"a": {"t": 1, "v": "x"}})", R"({"a": "x"})", true, {}},
      {R"({"a": {"t": 1, "v": "x"}})", R"({"a": "y"})", false, {"Error. \"a\" - should be string = \"x\""}},
      {R"({"a": {"t": 1}})", R"({"a": 1})", false, {"Error. \"a\" - should be string"}},
      {R"({"a": {"t": 3, "v": 5}})", R"({"a": 5})", true, {}},
      {R"({"a": {"t": 3, "v": 5}})", R"({"a": 5.0})", false, {"Error. \"a\" - should be integer = 5"}},
      {R"({"a": {"t": 3}})", R"({"a": "1"})", false, {"Error. \"a\" - should be integer"}},
      {R"({"a": {"t": 2}})", R"({"a": 0})", true, {}},
      // A choice compares by value: 1.0 is one of [1].
      {R"({"a": {"t": 4, "v": [1]}})", R"({"a": 1.0})", true, {}},
      {R"({"a": {"t": 4, "v": [1, 2.7, null, "s"]}})",
       R"({"a": 3})",
       false,
       {"Error. \"a\" - should be one of [\"1\" ,\"2\" ,\"\" ,\"s\"]"}},
      {R"({"a": {"t": 4, "v": []}})", R"({"a": 3})", false, {"Error. \"a\" - should be one of []"}},
      {R"({"a": {"t": 4}})", R"({"a": 3})", false, {"a"}},
      {R"({"a": {"t": 9}})", R"({"a": 3})", false, {"a"}},
      // The type code drops its fraction: 0.9 describes an object.
      {R"({"a": {"t": 0.9}})", R"({"a": {}})", true, {}},
      {R"({"a": {"t": 0, "v": {"b": {"t": 2}}}})",
       R"({"a": {"b": 3, "c": 1}})",
       false,
       {"Error. \"a.b\" - should be 1 or 0", "Warning. Unknown value \"a.c\" "}},
      {R"({"a": {"t": 2}, "b": {"t": 2}})",
       R"({"b": 1, "z": {}})",
       false,
       {"Error. \"a\" - is absent", "Warning. Unknown node \"z\" "}},
  };
  for (const auto& c : cases) ExpectValidation(c);
}

TEST(ValidatorTest, ArrayItemsEachTakeTheirOwnElement) {
  // Item descriptions are matched to elements by position. With one element, the second
  // description has nothing to take, so it reports list[1].id as not an integer.
  const char* twoIds = R"({"list": {"t": 5, "v": [{"t": 0, "v": {"id": {"t": 3}}}, {"t": 0, "v": {"id": {"t": 3}}}]}})";
  const char* idAndName = R"({"list": {"t": 5, "v": [{"t": 0, "v": {"id": {"t": 3}, "name": {"t": 1}}}]}})";
  // A missing or failing element adds errors at its index and then the bare array path. An
  // optional description lets the array pass, yet an element that nothing takes still warns as an
  // unknown node after its member warnings.
  const ValidationCase cases[] = {
      {twoIds, R"({"list": [{"id": 1}, {"id": 2}]})", true, {}},
      {twoIds,
       R"({"list": [{"id": 1}]})",
       false,
       {"Error. \"list[1].id\" - should be integer", "list"}},
      {idAndName,
       R"({"list": [{"id": "x"}]})",
       false,
       {"Error. \"list[0].id\" - should be integer", "Error. \"list[0].name\" - should be string", "list"}},
      {R"({"list": {"t": 5, "v": [{"t": 3}]}})",
       R"({"list": []})",
       false,
       {"Error. \"list[0]\" - should be integer", "list"}},
      // An element that no item description accepts is reported once the trials have
      // reported its unknown members.
      {R"({"list": {"t": 5, "v": [{"optional": 1, "t": 0, "v": {"id": {"t": 3}}}]}})",
       R"({"list": [{"id": 1, "extra": 2}, {"id": 3}]})",
       true,
       {"Warning. Unknown value \"list[0].extra\" ", "Warning. Unknown node \"list[0]\" "}},
      // An object offers no elements; a member that fits makes it an error.
      {R"({"list": {"t": 5, "v": [{"t": 0, "v": {"id": {"t": 3}}}]}})",
       R"({"list": {"one": {"id": 1}}})",
       false,
       {"list", "Warning. Unknown node \"list.one\" "}},
  };
  for (const auto& c : cases) ExpectValidation(c);
}

TEST(ValidatorTest, Rules) {
  const char* flags = R"({"a": {"t": 2}, "b": {"t": 2}})";
  struct Case {
    const char* rules;
    const char* document;
    bool valid;
  };
  // A condition compares by value, so 1.0 matches 1. A condition path absent from the document
  // disables the rule unless the condition is null, while an absent shouldBe path fails it. Empty
  // or missing conditions, non-object entries, paths through a scalar and a non-array rules value
  // are all skipped.
  const Case cases[] = {
      {R"([{"conditions": {"a": 1}, "shouldBe": {"b": 0}}])", R"({"a": 1, "b": 0})", true},
      {R"([{"conditions": {"a": 1}, "shouldBe": {"b": 0}}])", R"({"a": 1, "b": 1})", false},
      {R"([{"conditions": {"a": 1.0}, "shouldBe": {"b": 0}}])", R"({"a": 1, "b": 1})", false},
      {R"([{"conditions": {"a": 1}, "shouldBe": {"b": 0}}])", R"({"a": 0, "b": 1})", true},
      // A missing "shouldBe" path fails the rule; a missing condition path disables it.
      {R"([{"conditions": {"a": 1}, "shouldBe": {"c.d": 0}}])", R"({"a": 1, "b": 1})", false},
      {R"([{"conditions": {"c.d": null}, "shouldBe": {"b": 0}}])", R"({"a": 1, "b": 1})", false},
      {R"([{"conditions": {"c.d": 1}, "shouldBe": {"b": 0}}])", R"({"a": 1, "b": 1})", true},
      // Rules that cannot be evaluated are skipped without a message.
      {R"([{"conditions": {"a.x": 1}, "shouldBe": {"b": 0}}])", R"({"a": 1, "b": 1})", true},
      {R"([{"conditions": {}, "shouldBe": {"b": 0}}, {"shouldBe": {"b": 0}}, 5])", R"({"a": 1, "b": 1})", true},
      {R"({"not": "an array"})", R"({"a": 1, "b": 1})", true},
  };
  for (const auto& c : cases) {
    JsonSettingsManager store;
    const json validator = {{"description", json::parse(flags)}, {"rules", json::parse(c.rules)}};
    EXPECT_EQ(store.Validate(json::parse(c.document), validator), c.valid) << c.rules << " / " << c.document;
    // A failing rule set adds exactly one message here, and a passing one adds none.
    EXPECT_EQ(store.m_errors.size(), c.valid ? 0u : 1u) << c.rules << " / " << c.document;
  }
}

TEST(ValidatorTest, RulesRunOnlyAfterTheDescriptionPassed) {
  JsonSettingsManager store;
  const json validator = json::parse(R"({"description": {"a": {"t": 2}, "b": {"t": 1}},
                                         "rules": [{"conditions": {"a": 1}, "shouldBe": {"b": "x"}}]})");
  // b fails its description, so the rule that would also reject it never runs and only the
  // description error remains.
  EXPECT_FALSE(store.Validate(json::parse(R"({"a": 1, "b": 2})"), validator));
  EXPECT_THAT(store.m_errors, ElementsAre("Error. \"b\" - should be string"));
}

TEST(ValidatorTest, UnreadableTypeCodeOfAFailingMemberLeavesTheValidation) {
  JsonSettingsManager store;
  const json validator = json::parse(R"({"description": {"a": {"t": "x"}, "b": {"t": true}}})");
  // Member a is present and fails, so its string type code is read as a number, which throws
  // type_error out of Validate.
  EXPECT_THROW(store.Validate(json::parse(R"({"a": 1})"), validator), json::type_error);
  // Not examined, so not read.
  EXPECT_FALSE(store.Validate(json::object(), validator));
  // Absent members are reported before their type codes are read, so neither bad code throws here.
  EXPECT_THAT(ErrorLines(store.m_errors), ElementsAre("Error. \"a\" - is absent", "Error. \"b\" - is absent"));
}

// The warning pass uses up the item descriptions it matches; a validator shared by two
// validations must still give the same findings the second time.
TEST(ValidatorTest, OneValidatorServesManyValidations) {
  JsonSettingsManager store;
  const json validator =
      json::parse(R"({"description": {"list": {"t": 5, "v": [{"t": 0, "v": {"id": {"t": 3}}}]}}, "rules": []})");
  const json document = json::parse(R"({"list": [{"id": "x"}]})");
  // Both rounds, with the same validator and the same store, must give an identical result and
  // identical messages.
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(store.Validate(document, validator)) << round;
    EXPECT_THAT(store.m_errors, ElementsAre("Error. \"list[0].id\" - should be integer", "list")) << round;
  }
}

}  // namespace
}  // namespace ZundInstaller
