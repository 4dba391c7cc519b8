#include "SharedLibrary/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace navorel;

// The maths library is on every system and small; what a caller gets is either
// a working function or an error that names the library and the loader's reason.
TEST(SharedLibrary, FindsAFunctionOrSaysWhichLibraryFailedAndWhy) {
    struct Case {
        const char* soname;
        const char* function;
        const char* reason; // part of the loader's text, or none when the function is found
    };
    const std::vector<Case> cases{
        {"libm.so.6", "cos", nullptr},
        {"libm.so.6", "navorel_no_such_function", "undefined symbol: navorel_no_such_function"},
        {"libnavorel-no-such-library.so.1", "cos", "cannot open shared object file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.soname) + " " + c.function);
        decltype(&::cos) cosine = nullptr;
        const auto library = SharedLibrary::open(c.soname);
        const auto found = library ? library->find(c.function, cosine)
                                   : std::expected<void, SharedLibraryError>(std::unexpect, library.error());
        if (!c.reason) {
            ASSERT_TRUE(found.has_value()) << found.error().message();
            EXPECT_EQ(cosine(0.0), 1.0);
            continue;
        }
        ASSERT_FALSE(found.has_value());
        EXPECT_EQ(found.error().library, c.soname);
        EXPECT_NE(found.error().reason.find(c.reason), std::string::npos) << found.error().reason;
        EXPECT_EQ(found.error().message().find(c.soname), 0u) << found.error().message();
    }
}
