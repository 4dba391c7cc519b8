#include "Main/QtMessageLog.h"

#include "TestSupport/LoggedLines.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

using namespace navorel;
using navorel::testing::loggedLines;

namespace {

Q_LOGGING_CATEGORY(displayCategory, "qt.qpa.xcb")

// Qt's messages read as every other log line: time, process, level and
// component first, never bare on standard error.
TEST(QtMessageLog, QtsOwnMessagesAreWrittenAsLogLines) {
    routeQtMessagesToTheLog();
    const std::string lines = loggedLines([] {
        qWarning("Error converting %s", "something");
        qCWarning(displayCategory) << "could not connect to display";
        qCritical("broken");
    });
    qInstallMessageHandler(nullptr);
    EXPECT_NE(lines.find("] notice Qt: Error converting something\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("] notice qt.qpa.xcb: could not connect to display\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("] error Qt: broken\n"), std::string::npos) << lines;
    // Every line is one of ours, starting with its time.
    std::istringstream read(lines);
    for (std::string line; std::getline(read, line);) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[0]))) << line;
}

} // namespace
