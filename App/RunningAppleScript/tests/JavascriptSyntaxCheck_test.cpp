#include "RunningAppleScript/JavascriptSyntaxCheck.h"

#include <gtest/gtest.h>

#include <thread>

using namespace navorel;

TEST(JavascriptSyntaxCheck, AcceptsCodeThatParsesAsAFunctionBody) {
    for (const char* code : {"return 42", "", "const a = [1, 2];\nreturn a.map(x => `${x}`)",
                             "return (async () => { await Promise.resolve(1) })()"}) {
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
        // The line comment swallows the closing brace and parenthesis of the check's own wrapper.
        {"return 1 // the answer", "SyntaxError: Unexpected end of script"},
        // The page runs the code in an asynchronous function, the check in a plain one.
        {"await x()", "SyntaxError: Unexpected identifier 'x'"},
    };
    for (const auto& c : cases) EXPECT_EQ(javascriptSyntaxError(c.code), c.expected) << c.code;
}

TEST(JavascriptSyntaxCheck, NeverRunsTheCode) {
    // Closing the wrapper early would leave an endless loop at the top level.
    EXPECT_EQ(javascriptSyntaxError("}); while (true) {} (function() {"), std::nullopt);
}

TEST(JavascriptSyntaxCheck, ChecksOnSeveralThreadsDoNotInterfere) {
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (std::size_t t = 0; t < failures.size(); ++t) {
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
