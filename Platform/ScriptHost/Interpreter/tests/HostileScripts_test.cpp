#include "ScriptInterpreter/InterpreterScriptHost.h"
#include "ScriptInterpreter/ScriptValue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <stdlib.h>

namespace navorel {
namespace {

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

std::string handler(const std::string& body) { return "on t()\n" + body + "\nend t\n"; }

// Scripts that once took the whole process down. Each must end as its own
// run's error, with an AppleScript error number, and the host must serve the
// next run as if nothing happened.
TEST(HostileScripts, EndAsTheRunsErrorAndTheHostServesOn) {
    const std::string selfHolding = "set L to {1}\nset end of L to L\n";
    const std::string selfHoldingRecord = "set R to {a:1}\nset b of R to R\n";
    const std::string chain = "{1}" + repeated("'s rest", 100000);
    struct Case {
        std::string script;
        std::string errorEnd;
    };
    const Case cases[] = {
        {handler(selfHolding + "return L"), "(-2706)"},
        {handler(selfHolding + "return L as text"), "(-2706)"},
        {handler(selfHolding + "return L as integer"), "(-2706)"},
        {handler(selfHolding + "return L as boolean"), "(-2706)"},
        {handler("set L to {}\nset end of L to L\nreturn L as integer"), "(-2706)"},
        {handler(selfHolding + "set M to {1}\nset end of M to M\nreturn L = M"), "(-2706)"},
        {handler(selfHolding + "set M to {1}\nset end of M to M\nreturn {L} contains {M}"), "(-2706)"},
        {handler(selfHolding + "error L"), "(-2706)"},
        {handler(selfHoldingRecord + "return R"), "(-2706)"},
        {handler(selfHoldingRecord + "return (R as list) as text"), "(-2706)"},
        {handler("return 1" + repeated(" & 1", 30000)), "(-2741)"},
        {handler("return 1" + repeated(" + 1", 30000)), "(-2741)"},
        {handler("return true" + repeated(" and true", 30000)), "(-2741)"},
        {handler("return " + chain), "(-2741)"},
        {handler("if false then return " + chain), "(-2741)"},
        {"on other()\nreturn " + chain + "\nend other\n" + handler("return 1"), "(-2741)"},
        {handler("return " + chain + "\nset x to (") , "(-2741)"},
        {handler("return 1.0E+300 div 1"), "(-2702)"},
        {handler("return 1 div 1.0E-300"), "(-2702)"},
        {handler("return 9.0E+18 as integer"), "(-1700)"},
        {handler("set item 1 to 5"), "(-1728)"},
        {handler("set last item to 5"), "(-1728)"},
        {handler("set window 1 to 5"), "(-1728)"},
    };
    InterpreterScriptHost host({});
    for (const auto& c : cases) {
        const auto completion = host.runSource(c.script, "t", {});
        ASSERT_TRUE(completion.error.has_value()) << c.script.substr(0, 120) << " answered " << completion.reply->dump();
        EXPECT_TRUE(completion.error->ends_with(c.errorEnd)) << c.script.substr(0, 120) << " → " << *completion.error;

        const auto next = host.runSource(handler("return {1, {a:\"b\"}} & 2"), "t", {});
        ASSERT_FALSE(next.error.has_value()) << *next.error;
        EXPECT_EQ(*next.reply, nlohmann::json::parse(R"([1, {"a": "b"}, 2])"));
    }
}

// A value nested far deeper, or holding itself far more often, than any walk
// over it may go is still an ordinary value to let go of: returning it fails
// as the run's error, keeping it unreturned is no error, and either way the
// next run is served.
TEST(HostileScripts, ValuesBuiltAtRunTimeBeyondTheWalksAreLetGoWithTheRun) {
    const std::string buildList = "set L to {}\nrepeat 100000 times\nset L to {L}\nend repeat\n";
    const std::string buildRecord = "set R to {}\nrepeat 100000 times\nset R to {a:R, b:2}\nend repeat\n";
    const std::string buildMixed = "set L to 1\nrepeat 50000 times\nset L to {a:{L}}\nend repeat\n";
    const auto buildDoubling = [](const std::string& name) {
        return "set " + name + " to {1}\nrepeat 60 times\nset " + name + " to {" + name + ", " + name + "}\nend repeat\n";
    };
    struct Case {
        std::string script;
        std::optional<std::string> errorEnd; // none: the run answers 1
    };
    const Case cases[] = {
        {handler(buildList + "return L"), "(-2706)"},
        {handler(buildList + "return L as text"), "(-2706)"},
        {handler(buildList + "set M to {}\nrepeat 100000 times\nset M to {M}\nend repeat\nreturn L = M"), "(-2706)"},
        {handler(buildList + "error L"), "(-2706)"},
        {handler(buildList + "return 1"), std::nullopt},
        {handler(buildList + "set L to 0\nreturn 1"), std::nullopt},
        {handler("set L to {}\nrepeat 1000000 times\nset L to {L}\nend repeat\nreturn 1"), std::nullopt},
        {handler(buildRecord + "return R"), "(-2706)"},
        {handler(buildRecord + "return 1"), std::nullopt},
        {handler(buildMixed + "return L"), "(-2706)"},
        {handler(buildMixed + "return 1"), std::nullopt},
        {handler(buildDoubling("L") + "return L"), "(-108)"},
        {handler(buildDoubling("L") + "return L as text"), "(-108)"},
        {handler(buildDoubling("L") + buildDoubling("M") + "return L = M"), "(-108)"},
        {handler(buildDoubling("L") + "return {a:L} as list as text"), "(-108)"},
        {handler(buildDoubling("L") + "return 1"), std::nullopt},
    };
    InterpreterScriptHost host({});
    for (const auto& c : cases) {
        const auto completion = host.runSource(c.script, "t", {});
        if (c.errorEnd) {
            ASSERT_TRUE(completion.error.has_value()) << c.script << " answered " << completion.reply->dump();
            EXPECT_TRUE(completion.error->ends_with(*c.errorEnd)) << c.script << " → " << *completion.error;
        } else {
            ASSERT_FALSE(completion.error.has_value()) << c.script << " → " << *completion.error;
            EXPECT_EQ(*completion.reply, nlohmann::json(1)) << c.script;
        }

        const auto next = host.runSource(handler("return {1, {a:\"b\"}} & 2"), "t", {});
        ASSERT_FALSE(next.error.has_value()) << *next.error;
        EXPECT_EQ(*next.reply, nlohmann::json::parse(R"([1, {"a": "b"}, 2])"));
    }
}

// Foundation objects carry their value through a pointer of their own; a
// chain of them is let go of as flatly as a chain of lists, and a part still
// held elsewhere outlives the chain intact.
TEST(HostileScripts, ChainsOfBridgedObjectsAreLetGoFlatly) {
    ScriptValue kept = ScriptValue::list({1, 2});
    {
        ScriptValue chain = ScriptValue::list({kept});
        for (int i = 0; i < 1'000'000; ++i)
            chain = BridgedObject{"NSArray", false, std::make_shared<ScriptValue>(ScriptValue::list({std::move(chain)}))};
    }
    ASSERT_TRUE(kept.isList());
    EXPECT_EQ(toReplyJSON(kept), nlohmann::json::parse("[1, 2]"));
}

// A file a script reads is bounded like any other value it makes: up to the
// limit it is read whole, past it (or without end) the read fails alone.
TEST(HostileScripts, ReadAnswersNoMoreThanItsLimit) {
    char pattern[] = "/tmp/navorel-read-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    struct Remove {
        std::filesystem::path path;
        ~Remove() { std::filesystem::remove_all(path); }
    } remove{folder};
    constexpr std::size_t limit = 4096;
    std::ofstream(folder / "at-limit") << std::string(limit, 'a');
    std::ofstream(folder / "past-limit") << std::string(limit + 1, 'a');

    struct Case {
        std::filesystem::path file;
        std::optional<std::size_t> length; // none: the read fails
    };
    const Case cases[] = {
        {folder / "at-limit", limit},
        {folder / "past-limit", std::nullopt},
        {"/dev/zero", std::nullopt},
    };
    InterpreterScriptHost::Configuration configuration;
    configuration.limits.maximumReadBytes = limit;
    InterpreterScriptHost host(configuration);
    for (const auto& c : cases) {
        const auto completion = host.runSource(
            handler("set f to open for access \"" + c.file.string() + "\"\n"
                    "try\nset t to read f as «class utf8»\non error m number n\nclose access f\nerror m number n\nend try\n"
                    "close access f\nreturn length of t"),
            "t", {});
        if (c.length) {
            ASSERT_FALSE(completion.error.has_value()) << c.file << " → " << *completion.error;
            EXPECT_EQ(*completion.reply, nlohmann::json(*c.length)) << c.file;
        } else {
            ASSERT_TRUE(completion.error.has_value()) << c.file << " answered " << completion.reply->dump();
            EXPECT_TRUE(completion.error->ends_with("(-108)")) << c.file << " → " << *completion.error;
        }
    }
}

// The guards stop only what runs away: a script may nest values, catch the
// overflow and carry on.
TEST(HostileScripts, GuardsLeaveOrdinaryNestingAlone) {
    InterpreterScriptHost host({});
    const auto nested = host.runSource(handler("set L to {}\nrepeat 100 times\nset L to {L}\nend repeat\n"
                                               "set R to {1}\nset end of R to R\n"
                                               "try\nget R as text\non error m number n\nreturn {n, count of (L as text)}\nend try"),
                                       "t", {});
    ASSERT_FALSE(nested.error.has_value()) << *nested.error;
    EXPECT_EQ(*nested.reply, nlohmann::json::parse("[-2706, 0]"));
}

} // namespace
} // namespace navorel
