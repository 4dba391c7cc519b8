/*
 * Tests how script values hold text: copies of a text and its coercion to text share one character
 * buffer. When toReplyJSON is given an rvalue whose text nothing else holds, it moves that text
 * into the reply. A text still held elsewhere is copied, and a value the caller keeps is left
 * intact.
 */
#include "ScriptInterpreter/ScriptValue.h"

#include <gtest/gtest.h>

#include <string>

namespace navorel {
namespace {

// Long enough to live outside the string object itself.
std::string pageText(char c) { return std::string(4096, c); }

TEST(ScriptValue, CopiesOfATextAndTheTextMadeOfItShareItsCharacters) {
    const ScriptValue text(pageText('x'));
    const ScriptValue copy = text;
    EXPECT_EQ(&copy.text(), &text.text());
    EXPECT_EQ(&coerce(text, "text").text(), &text.text());
}

TEST(ScriptValue, TheReplyTakesOverTheTextsNothingElseHoldsAndCopiesTheRest) {
    const char* alone = nullptr;
    ScriptValue reply = ScriptValue::list({true, "124.0", pageText('a')});
    // The address of the third item's characters is kept so the reply can be checked to hold that
    // very buffer rather than a copy.
    alone = reply.items()[2].text().data();

    const ScriptValue held(pageText('b'));
    ScriptValue sharing = ScriptValue::list({held});

    const auto taken = toReplyJSON(std::move(reply));
    EXPECT_EQ(taken[2].get_ref<const std::string&>().data(), alone);

    // held still shares this text, so the reply must copy it even though sharing itself is moved
    // in.
    const auto copied = toReplyJSON(std::move(sharing));
    EXPECT_EQ(copied[0], pageText('b'));
    EXPECT_EQ(held.text(), pageText('b'));
    // A value the caller keeps is never emptied.
    const ScriptValue kept = ScriptValue::list({pageText('c')});
    EXPECT_EQ(toReplyJSON(kept)[0], pageText('c'));
    EXPECT_EQ(kept.items()[0].text(), pageText('c'));
}

} // namespace
} // namespace navorel
