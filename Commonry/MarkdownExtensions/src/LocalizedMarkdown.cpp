/*
 * Looks up the translation on each call; the render options carry only the two base addresses and
 * keep the default syntax and limits.
 */
#include "MarkdownExtensions/LocalizedMarkdown.h"

#include "Localization/Localization.h"

namespace navorel {

std::string LocalizedMarkdown::text() const { return localized(key, englishDefault, comment); }

MarkdownRenderOptions LocalizedMarkdown::renderOptions() const {
    MarkdownRenderOptions options;
    options.baseURL = baseURL;
    options.imageBaseURL = imageBaseURL;
    return options;
}

} // namespace navorel
