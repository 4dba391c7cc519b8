#include "HTMLFragment.h"

#include "HTMLNestingLimit.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace navorel {

// gumbo's blocks are carved out of large chunks and given back all at once
// with the fragment, so the tree is freed without being walked. A page's
// selection makes over a million small blocks; each taken from malloc on its
// own, with a link to free it by, would cost more than the tree's own data.
// What gumbo frees while it parses stays in its chunk until then.
//
// Under AddressSanitizer a chunk is one block to the sanitizer, which would
// let a read run from one of gumbo's blocks into the next unseen: there every
// block is followed by a gap, and all of a chunk but the blocks handed out
// stays poisoned, so such a read is reported as it would be past a block of
// its own. The macros do nothing in other builds.
struct HTMLFragment::Allocations {
    static constexpr std::size_t chunkBytes = 1u << 20;
    static constexpr std::size_t alignment = alignof(std::max_align_t);
#ifdef __SANITIZE_ADDRESS__
    static constexpr std::size_t gapBytes = alignment;
#else
    static constexpr std::size_t gapBytes = 0;
#endif

    std::vector<std::unique_ptr<std::byte[]>> chunks;
    std::byte* free = nullptr;
    std::size_t left = 0;

    std::byte* newChunk(std::size_t bytes) {
        chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
        ASAN_POISON_MEMORY_REGION(chunks.back().get(), bytes);
        return chunks.back().get();
    }

    static void* allocate(void* userData, std::size_t requested) {
        auto* self = static_cast<Allocations*>(userData);
        requested = std::max<std::size_t>(requested, 1);
        const std::size_t size = (requested + gapBytes + alignment - 1) / alignment * alignment;
        std::byte* block = nullptr;
        // A block too large for a quarter chunk gets a chunk of its own, so
        // the current one keeps serving small blocks.
        if (size > chunkBytes / 4) {
            block = self->newChunk(size);
        } else {
            if (size > self->left) {
                self->free = self->newChunk(chunkBytes);
                self->left = chunkBytes;
            }
            block = self->free;
            self->free += size;
            self->left -= size;
        }
        ASAN_UNPOISON_MEMORY_REGION(block, requested);
        return block;
    }

    static void deallocate(void*, void*) {}
};

std::unique_ptr<HTMLFragment> HTMLFragment::parse(std::string_view html) {
    std::unique_ptr<HTMLFragment> fragment(new HTMLFragment());
    fragment->allocations_ = std::make_unique<Allocations>();

    // gumbo's nodes point into the text they were parsed from: markup that
    // nests within the limit is parsed where it is, rather than held twice
    // beside a tree that is several times its size.
    std::string limited = limitingNesting(html);
    std::string_view parsed = html;
    if (limited != html) {
        fragment->source_ = std::move(limited);
        parsed = fragment->source_;
    } else {
        std::string().swap(limited);
    }
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Allocations::allocate;
    options.deallocator = &Allocations::deallocate;
    options.userdata = fragment->allocations_.get();
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    // Each recorded error copies the stack of open elements; nobody reads them.
    options.max_errors = 0;
    fragment->output_ = gumbo_parse_with_options(&options, parsed.data(), parsed.size());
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
