/*
 * Tests javascriptSyntaxError. It answers nullopt when the code parses inside the page's
 * asynchronous wrapper, and otherwise the engine's exception text. The tests also show that the
 * check never runs the code and that checks on several threads at once do not interfere.
 */
#include "RunningAppleScript/JavascriptSyntaxCheck.h"

#include <gtest/gtest.h>

#include <thread>

using namespace navorel;

// Whatever the page runs must pass: its wrapper is an asynchronous function
// whose closing stands on lines of its own.
TEST(JavascriptSyntaxCheck, AcceptsWhatThePageRuns) {
    // The empty body, top-level await and trailing // comments are the risky cases: await parses
    // only inside an async function, and a comment would swallow the wrapper's closing if it
    // shared that line.
    for (const char* code : {"return 42", "", "const a = [1, 2];\nreturn a.map(x => `${x}`)",
                             "return (async () => { await Promise.resolve(1) })()", "await 0; return 2",
                             "return await Promise.resolve(7)", "return 1 // one", "const x = 1\nreturn x // the answer"}) {
        EXPECT_EQ(javascriptSyntaxError(code), std::nullopt) << code;
    }
}

TEST(JavascriptSyntaxCheck, AnswersTheEnginesExceptionText) {
    struct Case {
        const char* code;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"return [1, 2",
         "SyntaxError: Unexpected token '}'. Expected either a closing ']' or a ',' following an array element."},
        {"return 1 /* never closed", "SyntaxError: Multiline comment was not closed properly"},
        {"const = 3", "SyntaxError: Unexpected token '='. Expected a parameter pattern or a ')' in parameter list."},
    };
    // The messages are the engine's own; an unclosed "[" reports the wrapper's "}" as the
    // unexpected token.
    for (const auto& c : cases) EXPECT_EQ(javascriptSyntaxError(c.code), c.expected) << c.code;
}

TEST(JavascriptSyntaxCheck, NeverRunsTheCode) {
    // Closing the wrapper early would leave an endless loop at the top level.
    EXPECT_EQ(javascriptSyntaxError("} catch (e) {} }); while (true) {} (async function() { try {"), std::nullopt);
}

TEST(JavascriptSyntaxCheck, ChecksOnSeveralThreadsDoNotInterfere) {
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (std::size_t t = 0; t < failures.size(); ++t) {
        // Each thread counts its failures in its own slot, so the threads never write to the same
        // counter; each of its 50 rounds checks one valid and one invalid snippet.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 50; ++i) {
                if (javascriptSyntaxError("return " + std::to_string(i)) != std::nullopt) ++failures[t];
                if (javascriptSyntaxError("return [" + std::to_string(i)) == std::nullopt) ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}
