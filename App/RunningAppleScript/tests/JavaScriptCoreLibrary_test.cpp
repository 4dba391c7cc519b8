#include "RunningAppleScript/JavaScriptCoreLibrary.h"

#include <gtest/gtest.h>

using namespace navorel;

// The installed engine answers working functions (a script is parsed in a
// fresh context); a missing library is an error naming it and the loader's
// reason, never a crash.
TEST(JavaScriptCoreLibrary, OpensTheInstalledEngineOrSaysWhyNot) {
    struct EngineCase {
        std::string soname;
        bool opens;
    };
    const std::vector<EngineCase> cases{{javaScriptCoreSoname, true}, {"libjavascriptcoregtk-navorel-missing.so.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soname);
        const auto jsc = openJavaScriptCore(c.soname);
        if (!c.opens) {
            ASSERT_FALSE(jsc.has_value());
            EXPECT_EQ(jsc.error().library, c.soname);
            EXPECT_NE(jsc.error().message().find("cannot open shared object file"), std::string::npos)
                << jsc.error().message();
            continue;
        }
        ASSERT_TRUE(jsc.has_value()) << jsc.error().message();
        JSGlobalContextRef context = jsc->GlobalContextCreate(nullptr);
        ASSERT_NE(context, nullptr);
        const JSChar script[] = {'1', '+', '1'};
        JSStringRef source = jsc->StringCreateWithCharacters(script, 3);
        EXPECT_TRUE(jsc->CheckScriptSyntax(context, source, nullptr, 1, nullptr));
        jsc->StringRelease(source);
        jsc->GlobalContextRelease(context);
    }
}
