/*
 * Holds the shared table of menu lookups, each with the answer it must produce, plus the helpers
 * that run them against an application. `buildFixtureMenus` puts the fixture menu bar into an
 * in-memory tree, and `run` sends each lookup to the `AllyMenuItem` factory for its kind.
 * `outcome` turns the result into one string, either the found item's path or "error: " and the
 * message, which is compared with `expected`. The same table is checked against every backend, so
 * one string form keeps the comparisons equal.
 */
#include "support/FixtureMenuCases.h"

namespace navorel {

namespace {

// This is the menuItemNotFound message with the same "error: " prefix that `outcome` adds.
const std::string notFound = "error: The requested menu item couldn't be found";

// A path lookup carries no segments and always matches exactly. Only the case flag varies.
FixtureLookup byPath(std::string path, std::string expected, bool isCaseInsensitive = false) {
    return {FixtureLookup::Kind::path, std::move(path), {}, StringMatcher::exact, isCaseInsensitive, std::move(expected)};
}

FixtureLookup byTitle(std::string title, StringMatcher condition, std::string expected, bool isCaseInsensitive = false) {
    return {FixtureLookup::Kind::title, std::move(title), {}, condition, isCaseInsensitive, std::move(expected)};
}

// Segment lookups are always case-sensitive in this table.
FixtureLookup bySegments(std::vector<std::optional<std::string>> segments, std::string expected) {
    return {FixtureLookup::Kind::segments, {}, std::move(segments), StringMatcher::exact, false, std::move(expected)};
}

// An enabled leaf item that answers only the press action.
std::shared_ptr<FakeElement> item(const std::shared_ptr<FakeElement>& menu, std::string_view title) {
    auto element = menu->addChild(kAXMenuItemRole, title);
    element->set(kAXEnabledAttribute, true);
    element->onAction(kAXPressAction);
    return element;
}

// Unlike `item`, this answers pick as well as press. It returns the new child menu, not the item,
// so callers add entries straight into the submenu.
std::shared_ptr<FakeElement> submenu(const std::shared_ptr<FakeElement>& parent, std::string_view role, std::string_view title) {
    auto element = parent->addChild(role, title);
    element->set(kAXEnabledAttribute, true);
    element->onAction(kAXPressAction);
    element->onAction(kAXPickAction);
    return element->addChild(kAXMenuRole);
}

} // namespace

const std::vector<FixtureLookup>& fixtureLookups() {
    using enum StringMatcher;
    static const std::vector<FixtureLookup> lookups{
        byPath("File > Recent > More > Deep Item", "File > Recent > More > Deep Item"),
        byPath("File>Recent>More>Deep Item", "File > Recent > More > Deep Item"),
        byPath(" File \U001003CA Recent >> Alpha ", "File > Recent > Alpha"),
        byPath("file > open...", "File > Open\u2026", true),
        byPath("file > open...", notFound),
        byPath("File > Recent > Beta\u2026", "File > Recent > Beta..."),
        byPath("Edit", "Edit"),
        // Titles compare without the blanks around them, and answer so.
        byPath("File > Trailing", "File > Trailing"),
        byPath("X > Recent > More > Deep Item", notFound),
        byPath("File > X > More > Deep Item", notFound),
        byPath("File > Recent > X > Deep Item", notFound),
        byPath("File > Recent > More > X", notFound),
        byPath("File > Save > Deeper", notFound),
        bySegments({"File", std::nullopt, " ", "Open\u2026 "}, "File > Open\u2026"),
        // The ending is looked at before trimming: no "…" variant here.
        bySegments({"File", "Save As... "}, notFound),
        bySegments({"File", "Save As..."}, "File > Save As\u2026"),
        bySegments({"Edit", "Paste"}, "Edit > Paste"),
        byTitle("As\u2026", endsWith, "File > Save As\u2026"),
        byTitle("Save", contains, "File > Save"),
        byTitle("Edit", contains, "Edit"),
        byTitle("deep", beginsWith, "File > Recent > More > Deep Item", true),
        byTitle("Trailing", exact, "File > Trailing"),
        byTitle("ing", endsWith, "File > Trailing"),
        byTitle("Trailing", contains, "File > Trailing"),
        byTitle("^ALPHA$", regex, "File > Recent > Alpha", true),
        // A filter that does not compile is no search that found nothing.
        byTitle("(", regex, "error: " + std::string(rawValue(AllyError::titleFilterInvalid))),
        byTitle("  ", contains, notFound),
    };
    return lookups;
}

std::string describe(const FixtureLookup& lookup) {
    // The segments label has no trailing space, but segment lookups leave `text` empty and print
    // each segment in brackets, with "(none)" for an absent one.
    std::string out = lookup.kind == FixtureLookup::Kind::title ? "title " : lookup.kind == FixtureLookup::Kind::path ? "path " : "segments";
    out += lookup.text;
    for (const auto& segment : lookup.segments) out += " [" + segment.value_or("(none)") + "]";
    return out;
}

std::string outcome(const std::expected<AllyMenuItem, AllyError>& item) {
    // An error is written as "error: " followed by its message (its raw value).
    if (!item) return "error: " + std::string(rawValue(item.error()));
    return item->path();
}

// The switch returns for every kind. The final return is reached only for a value outside the
// enum.
std::string run(const FixtureLookup& lookup, const std::shared_ptr<RunningApplication>& application) {
    switch (lookup.kind) {
    case FixtureLookup::Kind::title:
        return outcome(AllyMenuItem::fromTitle(application, lookup.text, lookup.isCaseInsensitive, lookup.condition));
    case FixtureLookup::Kind::path:
        return outcome(AllyMenuItem::fromPath(application, lookup.text, lookup.isCaseInsensitive));
    case FixtureLookup::Kind::segments:
        return outcome(AllyMenuItem::fromPathSegments(application, lookup.segments, lookup.isCaseInsensitive));
    }
    return {};
}

// "Trailing  " is stored with blanks after it, which lets the table check that titles are compared
// and answered trimmed. Two empty, disabled items and one disabled titled item sit among the
// enabled ones. "Deep Item" is three menus below File (Recent, then More), the deepest item the
// path lookups reach.
void buildFixtureMenus(const std::shared_ptr<FakeElement>& bar) {
    auto file = submenu(bar, kAXMenuBarItemRole, "File");
    item(file, "New");
    item(file, "Open\u2026");
    item(file, "Trailing  ");
    item(file, "")->set(kAXEnabledAttribute, false);
    auto recent = submenu(file, kAXMenuItemRole, "Recent");
    item(recent, "Alpha");
    item(recent, "Beta...");
    item(submenu(recent, kAXMenuItemRole, "More"), "Deep Item");
    item(file, "Disabled Item")->set(kAXEnabledAttribute, false);
    item(file, "")->set(kAXEnabledAttribute, false);
    item(file, "Save");
    item(file, "Save As\u2026");
    auto edit = submenu(bar, kAXMenuBarItemRole, "Edit");
    item(edit, "Copy");
    item(edit, "Paste");
}

} // namespace navorel
