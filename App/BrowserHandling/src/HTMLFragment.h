#pragma once

#include <gumbo.h>

#include <memory>
#include <string>
#include <string_view>

namespace navorel {

// A selection's HTML parsed as the content of a page body. Deep nesting is cut
// down first (see HTMLNestingLimit.h), and the tree is released in one sweep
// instead of gumbo's own recursive teardown.
class HTMLFragment {
public:
    // Nothing when the parser gives no tree. The fragment may refer to
    // `html`, which must outlive it.
    static std::unique_ptr<HTMLFragment> parse(std::string_view html);

    ~HTMLFragment();
    HTMLFragment(const HTMLFragment&) = delete;
    HTMLFragment& operator=(const HTMLFragment&) = delete;

    // The html element whose children are the fragment's nodes.
    const GumboNode& root() const { return *output_->root; }

private:
    struct Allocations;

    HTMLFragment() = default;

    // The markup parsed, when nesting had to be cut down.
    std::string source_;
    std::unique_ptr<Allocations> allocations_;
    GumboOutput* output_ = nullptr;
};

// The lower-case name of an element, also for elements gumbo does not know.
std::string elementName(const GumboNode& node);

// An element's attribute, or nothing when absent.
const char* attributeValue(const GumboNode& node, const char* name);

} // namespace navorel
