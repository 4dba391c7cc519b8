/*
 * Resolves a symbol name to an icon in two stages. symbolIcon tries the table's theme names in
 * order and takes the first that yields a pixmap, then falls back to bundledSymbolIcon. That looks
 * up a fallback by the same name, preferring the current style's standard pixmap and otherwise
 * painting a text glyph in the application font. The table and fallbackFor cover the same ten
 * names; a name missing from both gives a null icon.
 */
#include "CustomViews/SymbolIcons.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <optional>

namespace navorel {

namespace {

// A fallback is either one of the toolkit's own built-in pixmaps or a glyph
// of the bundled default font.
struct Fallback {
    // Empty for names with no matching style pixmap, so only the glyph is used for them.
    std::optional<QStyle::StandardPixmap> standardPixmap;
    QString glyph;
};

// Keep this in step with symbolIconTable: a name listed there but not here gets a null icon
// whenever no theme icon renders.
std::optional<Fallback> fallbackFor(std::string_view systemName) {
    if (systemName == "checkmark.circle") return Fallback{QStyle::SP_DialogApplyButton, QString::fromUtf8("✓")};
    if (systemName == "exclamationmark.triangle") return Fallback{QStyle::SP_MessageBoxWarning, QString::fromUtf8("⚠")};
    if (systemName == "arrow.down.circle") return Fallback{QStyle::SP_ArrowDown, QString::fromUtf8("↓")};
    if (systemName == "questionmark.circle") return Fallback{QStyle::SP_MessageBoxQuestion, QStringLiteral("?")};
    if (systemName == "arrow.triangle.2.circlepath") return Fallback{QStyle::SP_BrowserReload, QString::fromUtf8("⟳")};
    if (systemName == "house") return Fallback{QStyle::SP_DirHomeIcon, QString::fromUtf8("⌂")};
    if (systemName == "book") return Fallback{QStyle::SP_FileDialogDetailedView, QString::fromUtf8("≡")};
    if (systemName == "sparkles") return Fallback{std::nullopt, QString::fromUtf8("✦")};
    if (systemName == "laurel.leading") return Fallback{std::nullopt, QString::fromUtf8("☙")};
    if (systemName == "laurel.trailing") return Fallback{std::nullopt, QString::fromUtf8("❧")};
    return std::nullopt;
}

QIcon glyphIcon(const QString& glyph) {
    // The glyph fills three quarters of a 64-pixel square, 48 pixels, centred; the colour is the
    // window text colour at the time of the call, fixed into the pixmap.
    constexpr int side = 64;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = QApplication::font();
    font.setPixelSize(side * 3 / 4);
    painter.setFont(font);
    painter.setPen(QApplication::palette().color(QPalette::WindowText));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    painter.end();
    return QIcon(pixmap);
}

// Being non-null alone does not show that the icon can be drawn, so a 16-pixel pixmap must also
// come out of it.
bool renders(const QIcon& icon) { return !icon.isNull() && !icon.pixmap(16, 16).isNull(); }

} // namespace

const std::vector<SymbolIconEntry>& symbolIconTable() {
    static const std::vector<SymbolIconEntry> table{
        {"checkmark.circle", {"emblem-ok-symbolic", "object-select-symbolic", "emblem-default"}},
        {"exclamationmark.triangle", {"dialog-warning-symbolic", "dialog-warning"}},
        {"arrow.down.circle", {"go-down-symbolic", "go-down"}},
        {"questionmark.circle", {"dialog-question-symbolic", "help-about-symbolic", "dialog-question"}},
        {"arrow.triangle.2.circlepath", {"view-refresh-symbolic", "view-refresh"}},
        {"house", {"go-home-symbolic", "go-home"}},
        {"book", {"accessories-dictionary-symbolic", "accessories-dictionary"}},
        {"sparkles", {"starred-symbolic", "starred"}},
        // No theme draws laurels; the bundled ornaments always stand in.
        {"laurel.leading", {}},
        {"laurel.trailing", {}},
    };
    return table;
}

std::vector<std::string_view> themeIconNames(std::string_view systemName) {
    const auto& table = symbolIconTable();
    const auto it = std::ranges::find(table, systemName, &SymbolIconEntry::systemName);
    // Returns a copy of the names; an unknown name gives an empty list, which sends symbolIcon
    // straight to the bundled fallback.
    return it == table.end() ? std::vector<std::string_view>{} : it->themeNames;
}

QIcon bundledSymbolIcon(std::string_view systemName) {
    const auto fallback = fallbackFor(systemName);
    if (!fallback) return {};
    // The style's pixmap is used only when the application has a style and its icon renders;
    // otherwise the glyph is painted.
    if (fallback->standardPixmap && QApplication::style() != nullptr) {
        QIcon icon = QApplication::style()->standardIcon(*fallback->standardPixmap);
        if (renders(icon)) return icon;
    }
    return glyphIcon(fallback->glyph);
}

QIcon symbolIcon(std::string_view systemName) {
    for (std::string_view name : themeIconNames(systemName)) {
        // The view need not be null-terminated, so its length is passed explicitly.
        QIcon icon = QIcon::fromTheme(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        if (renders(icon)) return icon;
    }
    return bundledSymbolIcon(systemName);
}

} // namespace navorel
