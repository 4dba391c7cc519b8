/*
 * Checks the layout checker against a window with hand-placed widgets broken three ways, then
 * against a window laid out by a layout, which must yield no problems.
 */
#include "support/LayoutProblems.h"

#include "QtTestSupport/QtTestApplication.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace navorel;
using navorel::testing::layoutProblems;

// The checker of the windows' desktop tests must see what a person sees.
TEST(LayoutProblems, TextDrawnOverTextCutShortOrCutOffIsReportedAndALaidOutWindowIsClean) {
    ensureQtApplication();
    QWidget window;
    window.resize(200, 100);
    auto* name = new QLabel(QStringLiteral("Navorel"), &window);
    auto* version = new QLabel(QStringLiteral("1.0.0"), &window);
    // Name spans 10 to 130 by 10 to 40 and version 20 to 140 by 20 to 50, so they share 20 to 130
    // by 20 to 40.
    name->setGeometry(10, 10, 120, 30);
    version->setGeometry(20, 20, 120, 30);
    auto* button = new QPushButton(QStringLiteral("A button with a long title"), &window);
    // Thirty pixels is narrower than the long title needs, so the button counts as cut short.
    button->setGeometry(10, 60, 30, 30);
    auto* edge = new QLabel(QStringLiteral("Edge"), &window);
    // The label runs from 180 to 240 in a 200-wide window, so only 20 of its 60 pixels are shown.
    edge->setGeometry(180, 60, 60, 20);
    window.show();

    const auto problems = layoutProblems(window);
    // Matches a fragment anywhere in any reported line, so the text around the widget names need
    // not match.
    const auto has = [&](const std::string& part) {
        return std::ranges::any_of(problems, [&](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("\"Navorel\" overlaps QLabel \"1.0.0\"")) << ::testing::PrintToString(problems);
    EXPECT_TRUE(has("\"A button with a long title\" is cut short")) << ::testing::PrintToString(problems);
    EXPECT_TRUE(has("\"Edge\" is cut off at the window's edge")) << ::testing::PrintToString(problems);

    QWidget laidOut;
    auto* layout = new QVBoxLayout(&laidOut);
    layout->addWidget(new QLabel(QStringLiteral("Navorel")));
    layout->addWidget(new QLabel(QStringLiteral("1.0.0")));
    layout->addWidget(new QPushButton(QStringLiteral("A button with a long title")));
    laidOut.show();
    // The vertical layout gives each widget its own row, so nothing overlaps or is clipped.
    EXPECT_EQ(layoutProblems(laidOut), std::vector<std::string>{});
}
