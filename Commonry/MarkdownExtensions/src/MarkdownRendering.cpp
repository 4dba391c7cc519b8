#include "MarkdownExtensions/MarkdownRendering.h"

#include <QString>
#include <QUrl>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace navorel {

namespace {

struct ParserDeleter {
    void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IteratorDeleter {
    void operator()(cmark_iter* iterator) const { cmark_iter_free(iterator); }
};

// cmark's default is its safe mode: raw HTML is replaced by a comment and
// "javascript:", "vbscript:", "file:" and non-image "data:" addresses are
// emptied. It is spelled out so that nobody turns it off by accident.
constexpr int renderOptions = CMARK_OPT_DEFAULT | CMARK_OPT_SAFE | CMARK_OPT_VALIDATE_UTF8;

std::unique_ptr<cmark_parser, ParserDeleter> newParser(MarkdownSyntax syntax) {
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(renderOptions));
    if (syntax == MarkdownSyntax::gitHubFlavored) {
        cmark_gfm_core_extensions_ensure_registered();
        for (const char* name : std::array{"table", "strikethrough", "autolink", "tasklist"}) {
            if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) {
                cmark_parser_attach_syntax_extension(parser.get(), extension);
            }
        }
    }
    return parser;
}

std::unique_ptr<cmark_node, NodeDeleter> parsed(cmark_parser* parser, std::string_view markdown) {
    cmark_parser_feed(parser, markdown.data(), markdown.size());
    return std::unique_ptr<cmark_node, NodeDeleter>(cmark_parser_finish(parser));
}

// Where line `line` (counted from 1, as the parser counts) begins; the
// parser ends lines at "\n", "\r\n" and a lone "\r".
std::size_t startOfLine(std::string_view text, int line) {
    std::size_t at = 0;
    for (int current = 1; current < line; ++current) {
        const std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) return text.size();
        at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return at;
}

bool holdsSeparateBlocks(cmark_node* node) {
    const auto type = cmark_node_get_type(node);
    return type == CMARK_NODE_LIST || type == CMARK_NODE_ITEM || type == CMARK_NODE_BLOCK_QUOTE;
}

std::string resolved(const char* address, const std::optional<std::string>& base) {
    if (!base || address == nullptr || *address == '\0') return address ? address : "";
    const QUrl reference(QString::fromUtf8(address));
    if (!reference.isRelative()) return address;
    return QUrl(QString::fromStdString(*base)).resolved(reference).toString().toStdString();
}

// Walks the tree once: measures its depth and collects what is rewritten.
struct TreeSurvey {
    int depth = 0;
    std::vector<cmark_node*> links;
    std::vector<cmark_node*> images;
};

TreeSurvey survey(cmark_node* document) {
    TreeSurvey result;
    std::unique_ptr<cmark_iter, IteratorDeleter> iterator(cmark_iter_new(document));
    int depth = 0;
    for (auto event = cmark_iter_next(iterator.get()); event != CMARK_EVENT_DONE; event = cmark_iter_next(iterator.get())) {
        cmark_node* node = cmark_iter_get_node(iterator.get());
        const auto type = cmark_node_get_type(node);
        if (event == CMARK_EVENT_ENTER) {
            if (type == CMARK_NODE_LINK) result.links.push_back(node);
            if (type == CMARK_NODE_IMAGE) result.images.push_back(node);
            // Leaves get no exit event.
            if (cmark_node_first_child(node) != nullptr) ++depth;
            if (depth > result.depth) result.depth = depth;
        } else if (event == CMARK_EVENT_EXIT) {
            --depth;
        }
    }
    return result;
}

// The alternative text stays readable and the picture is one click away,
// opened (or refused) like any other link.
void replaceWithLink(cmark_node* image, const std::optional<std::string>& imageBaseURL) {
    cmark_node* link = cmark_node_new(CMARK_NODE_LINK);
    cmark_node_set_url(link, resolved(cmark_node_get_url(image), imageBaseURL).c_str());
    if (const char* title = cmark_node_get_title(image)) cmark_node_set_title(link, title);
    while (cmark_node* child = cmark_node_first_child(image)) {
        cmark_node_unlink(child);
        cmark_node_append_child(link, child);
    }
    cmark_node_insert_before(image, link);
    cmark_node_unlink(image);
    cmark_node_free(image);
}

} // namespace

std::string_view leadingBlocks(std::string_view markdown, std::size_t maxBytes, MarkdownSyntax syntax) {
    if (markdown.size() <= maxBytes) return markdown;
    const std::string_view prefix = utf8Prefix(markdown, maxBytes);
    const auto parser = newParser(syntax);
    const auto document = parsed(parser.get(), prefix);
    // The cut splits the last block at every level; the deepest one with a
    // whole block before it gives the longest start that ends whole.
    std::optional<int> cutLine;
    cmark_node* node = cmark_node_last_child(document.get());
    cmark_node* innermost = node;
    for (; node != nullptr; node = holdsSeparateBlocks(node) ? cmark_node_last_child(node) : nullptr) {
        if (cmark_node_previous(node) != nullptr) cutLine = cmark_node_get_start_line(node);
        innermost = node;
    }
    if (cutLine) return prefix.substr(0, startOfLine(prefix, *cutLine));
    if (innermost != nullptr && cmark_node_get_type(innermost) == CMARK_NODE_PARAGRAPH) return prefix;
    return {};
}

std::expected<std::string, MarkdownRenderError> renderMarkdownToHTML(std::string_view markdown,
                                                                     const MarkdownRenderOptions& options) {
    if (markdown.size() > options.limits.maxInputBytes) return std::unexpected(MarkdownRenderError::tooLarge);

    const auto parser = newParser(options.syntax);
    const auto document = parsed(parser.get(), markdown);

    const TreeSurvey found = survey(document.get());
    if (found.depth > options.limits.maxNestingDepth) return std::unexpected(MarkdownRenderError::nestedTooDeeply);
    for (cmark_node* link : found.links) {
        cmark_node_set_url(link, resolved(cmark_node_get_url(link), options.baseURL).c_str());
    }
    for (cmark_node* image : found.images) replaceWithLink(image, options.imageBaseURL);

    char* html = cmark_render_html(document.get(), renderOptions, cmark_parser_get_syntax_extensions(parser.get()));
    std::string result(html);
    std::free(html);
    return result;
}

} // namespace navorel
