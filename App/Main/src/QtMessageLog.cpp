/*
 * Installs a Qt message handler that sends each Qt message to the system log. Qt's message types
 * are mapped to log levels, and the message's category is used as the log's name.
 */
#include "Main/QtMessageLog.h"

#include "Logging/SystemLog.h"

#include <QString>
#include <QtGlobal>

#include <cstring>
#include <string>

namespace navorel {

namespace {

LogLevel levelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return LogLevel::debug;
    case QtInfoMsg: return LogLevel::info;
    case QtWarningMsg: return LogLevel::notice;
    case QtCriticalMsg: return LogLevel::error;
    case QtFatalMsg: return LogLevel::fault;
    }
    // Any type not listed above is logged as a notice.
    return LogLevel::notice;
}

// Qt ends the process itself after a fatal message has been handled.
void logQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Messages with no category, or with Qt's "default" category, go to a log named "Qt".
    const bool categorized = context.category && std::strcmp(context.category, "default") != 0;
    SystemLog(categorized ? context.category : "Qt").log(levelOf(type), message.toStdString());
}

} // namespace

void routeQtMessagesToTheLog() { qInstallMessageHandler(logQtMessage); }

} // namespace navorel
