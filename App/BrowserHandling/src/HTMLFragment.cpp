#include "HTMLFragment.h"

#include "HTMLNestingLimit.h"

#include <cstdlib>
#include <cstddef>
#include <new>
#include <string>

namespace navorel {

// Every block gumbo asks for is linked into one list, so that the whole tree
// can be freed without walking it.
struct HTMLFragment::Allocations {
    struct alignas(std::max_align_t) Header {
        Header* previous;
        Header* next;
    };
    Header head{&head, &head};

    static void* allocate(void* userData, std::size_t size) {
        auto* self = static_cast<Allocations*>(userData);
        auto* block = static_cast<Header*>(std::malloc(sizeof(Header) + size));
        if (!block) return nullptr;
        block->next = self->head.next;
        block->previous = &self->head;
        self->head.next->previous = block;
        self->head.next = block;
        return block + 1;
    }

    static void deallocate(void*, void* pointer) {
        if (!pointer) return;
        auto* block = static_cast<Header*>(pointer) - 1;
        block->previous->next = block->next;
        block->next->previous = block->previous;
        std::free(block);
    }

    ~Allocations() {
        for (auto* block = head.next; block != &head;) {
            auto* next = block->next;
            std::free(block);
            block = next;
        }
    }
};

std::unique_ptr<HTMLFragment> HTMLFragment::parse(std::string_view html) {
    std::unique_ptr<HTMLFragment> fragment(new HTMLFragment());
    fragment->allocations_ = std::make_unique<Allocations>();

    // gumbo's nodes point into the text they were parsed from.
    fragment->source_ = limitingNesting(html);
    const auto& limited = fragment->source_;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Allocations::allocate;
    options.deallocator = &Allocations::deallocate;
    options.userdata = fragment->allocations_.get();
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    // Each recorded error copies the stack of open elements; nobody reads them.
    options.max_errors = 0;
    fragment->output_ = gumbo_parse_with_options(&options, limited.data(), limited.size());
    if (!fragment->output_ || !fragment->output_->root) return nullptr;
    return fragment;
}

HTMLFragment::~HTMLFragment() = default;

std::string elementName(const GumboNode& node) {
    const auto& element = node.v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string name(piece.data ? piece.data : "", piece.length);
    for (auto& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

const char* attributeValue(const GumboNode& node, const char* name) {
    const auto* attribute = gumbo_get_attribute(&node.v.element.attributes, name);
    return attribute ? attribute->value : nullptr;
}

} // namespace navorel
