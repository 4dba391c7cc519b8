#include "MarkdownExtensions/MarkdownFromHTML.h"

#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace navorel {

namespace {

// A plain document would read the files that image and style sheet
// addresses name.
class InertDocument final : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

std::string markdownFromHTML(std::string_view html) {
    InertDocument document;
    document.setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
    return document.toMarkdown(QTextDocument::MarkdownDialectGitHub).toStdString();
}

} // namespace navorel
