#pragma once

#include "MarkdownExtensions/MarkdownView.h"

#include <optional>
#include <string>

namespace navorel {

// A localised text shown as Markdown. The translation is looked up on every
// `text()`, so a newly loaded catalog shows at the next refresh.
struct LocalizedMarkdown {
    std::string key;
    std::string englishDefault;
    std::string comment;
    std::optional<std::string> baseURL;
    std::optional<std::string> imageBaseURL;

    std::string text() const;
    MarkdownRenderOptions renderOptions() const;
    // Renders the current translation into `view`.
    void show(MarkdownView& view) const { view.setMarkdown(text(), renderOptions()); }
};

} // namespace navorel
