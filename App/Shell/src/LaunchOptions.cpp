#include "Shell/LaunchOptions.h"

#include "AppDetails/AppDetails.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>

namespace navorel {

// Turns the command line into launch options or into an exit to print. The arguments become a Qt
// string list, which a parser with help, version and the two launch options reads. The checks then
// run in a fixed order: unreadable options, help, version, then leftover positional arguments. The
// two flags are returned only when none of these ends the start.
std::expected<LaunchOptions, LaunchExit> parseLaunchOptions(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const auto& argument : arguments) list.append(QString::fromStdString(argument));
    // An empty argument list gets a program name, so list.first() in the help text always has an
    // element.
    if (list.isEmpty()) list.append(QStringLiteral("navorel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves browser actions to the workflow tool."));
    // Not the parser's own help option: it also offers a help on Qt's
    // options, which this program does not read.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption hidden(QStringLiteral("hidden"),
                                    QStringLiteral("Start without a window to serve actions; quit a while after the last one."));
    const QCommandLineOption fromNotification(QStringLiteral("launched-from-notification"),
                                              QStringLiteral("Start as a click on one of the application's notifications does."));
    parser.addOption(hidden);
    parser.addOption(fromNotification);

    // The help text names the program the way it was called; without an
    // application object the parser cannot know that name itself.
    const auto helpText = [&] {
        // For example, a call as /opt/x/navorel prints its usage line with plain navorel, because
        // the path is stripped.
        return parser.helpText().replace(QStringLiteral("<executable_name>"), QFileInfo(list.first()).fileName()).toStdString();
    };
    // Unknown options, such as --hiden, or --help-all since only the custom help option is
    // registered, fail here. They exit with status 2 on standard error, before any help or version
    // request is looked at.
    if (!parser.parse(list)) {
        return std::unexpected(LaunchExit{2, parser.errorText().toStdString() + "\n\n" + helpText(), true});
    }
    // Help is checked before version, so with both set only the help prints. Version in turn ends
    // the start even when --hidden is also given.
    if (parser.isSet(help)) return std::unexpected(LaunchExit{0, helpText(), false});
    if (parser.isSet(version)) {
        return std::unexpected(LaunchExit{0, AppDetails::name() + " " + AppDetails::versionWithBuild() + "\n", false});
    }
    if (!parser.positionalArguments().isEmpty()) {
        return std::unexpected(
            LaunchExit{2, "Unexpected argument: " + parser.positionalArguments().first().toStdString() + "\n\n" + helpText(), true});
    }
    return LaunchOptions{.hidden = parser.isSet(hidden), .launchedFromNotification = parser.isSet(fromNotification)};
}

} // namespace navorel
