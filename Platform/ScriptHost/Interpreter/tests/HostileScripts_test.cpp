#include "ScriptInterpreter/InterpreterScriptHost.h"

#include <gtest/gtest.h>

#include <string>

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
