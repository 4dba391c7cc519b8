#include "TabActions/StringFilterOption.h"
#include "TabActions/SystemRandom.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

using namespace navorel;

TEST(StringFilter, EachModeOverFieldsOfTabs) {
    struct Case {
        StringFilterOption mode;
        std::string field;
        std::string filterText;
        bool passes;
    };
    using enum StringFilterOption;
    const std::string url = "https://shop.example/action/figures";
    const std::string title = "Action Figures \u2013 Shop";
    const std::vector<Case> cases{
        {ignore, url, "", true},
        {ignore, url, "nothing like it", true},
        // Letter case.
        {contains, url, "Action", true},
        {containsCaseSensitive, url, "Action", false},
        {equals, url, "Action", false},
        {contains, title, "action", true},
        {containsCaseSensitive, title, "action", false},
        {containsCaseSensitive, title, "Action", true},
        {contains, "\u00c9COLE DES ARTS", "\u00e9cole", true},
        // Whole-text equality: a trailing slash or another case is another text.
        {equals, "Action", "Action", true},
        {equals, "Action/", "Action", false},
        {equals, "action", "Action", false},
        // An empty filter text is in no text, and equals only the empty text.
        {contains, url, "", false},
        {containsCaseSensitive, url, "", false},
        {contains, "", "", false},
        {equals, "", "", true},
        {equals, url, "", false},
        // Filter texts are used as given.
        {contains, url, " action", false},
        {equals, "Action", "Action ", false},
        // Canonical equivalence: a precomposed letter and its decomposed form.
        {containsCaseSensitive, "Caf\u00e9 du Monde", "Cafe\u0301", true},
        {containsCaseSensitive, "Cafe\u0301 du Monde", "Caf\u00e9", true},
        {equals, "Caf\u00e9", "Cafe\u0301", true},
        {contains, "CAFE\u0301", "caf\u00e9", true},
        // A match never ends inside a character.
        {containsCaseSensitive, "Caf\u00e9", "Cafe", false},
        {containsCaseSensitive, "Cafe\u0301", "Cafe", false},
        {contains, "Cafe\u0301", "cafe", false},
        {containsCaseSensitive, "\U0001F1E9\U0001F1EA flag", "\U0001F1EA", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(passesStringFilter(c.mode, c.field, c.filterText), c.passes)
            << rawValue(c.mode) << " \"" << c.field << "\" / \"" << c.filterText << "\"";
    }
}

namespace {
// Answers the given words in order.
struct ScriptedWords {
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return UINT64_MAX; }
    std::deque<result_type> words;
    int drawn = 0;
    result_type operator()() {
        ++drawn;
        const auto word = words.front();
        words.pop_front();
        return word;
    }
};
} // namespace

TEST(SystemRandom, WordsThatWouldFavourLowNumbersAreDrawnAgain) {
    // 2^64 leaves 1 over when split into thirds: the word 0 is drawn again.
    ScriptedWords words{{0, 5}};
    EXPECT_EQ(uniformRandomBelow(3, words), 2u);
    EXPECT_EQ(words.drawn, 2);

    ScriptedWords powerOfTwo{{0}};
    EXPECT_EQ(uniformRandomBelow(8, powerOfTwo), 0u);
}

TEST(SystemRandom, AShuffleKeepsEveryElementAndReachesEveryPlace) {
    SystemRandomNumberGenerator generator;
    std::set<int> firsts;
    for (int round = 0; round < 200; ++round) {
        std::vector<int> values{1, 2, 3, 4};
        shuffleUniformly(values, generator);
        EXPECT_EQ(std::set<int>(values.begin(), values.end()), (std::set<int>{1, 2, 3, 4}));
        firsts.insert(values.front());
    }
    EXPECT_EQ(firsts, (std::set<int>{1, 2, 3, 4}));
}
