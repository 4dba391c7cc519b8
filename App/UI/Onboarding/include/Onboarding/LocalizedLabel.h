#pragma once

#include <string>

namespace navorel {

// A localisation key with its English default and translator comment,
// looked up when shown.
struct LocalizedLabel {
    std::string key;
    std::string englishDefault;
    std::string comment;

    std::string text() const;
    friend bool operator==(const LocalizedLabel&, const LocalizedLabel&) = default;
};

} // namespace navorel
