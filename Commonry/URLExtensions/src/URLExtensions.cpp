/*
 * Reads and extends URL query strings with uriparser, bringing appended names and values into NFC
 * with ICU. Both functions parse through `ParsedURI`, which frees the parser's memory when it goes
 * out of scope. `queryParameters` dissects the query into a map. `addDictionaryAsQueryParameters`
 * composes the new items into query text and splices it into the original string, so the rest of
 * the URL is never re-serialized.
 */
#include "URLExtensions/URLExtensions.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <uriparser/Uri.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace navorel {

namespace {
// Owns one parse result; deleting the copy operations keeps `uriFreeUriMembersA` from running
// twice on the same structure.
class ParsedURI {
public:
    explicit ParsedURI(const std::string& text) {
        const char* errorPosition = nullptr;
        // The parse records pointers into `text`, so that string must outlive this object.
        valid_ = uriParseSingleUriExA(&uri_, text.data(), text.data() + text.size(), &errorPosition) == URI_SUCCESS;
    }
    ~ParsedURI() { uriFreeUriMembersA(&uri_); }
    ParsedURI(const ParsedURI&) = delete;
    ParsedURI& operator=(const ParsedURI&) = delete;

    bool valid() const { return valid_; }
    const UriUriA& uri() const { return uri_; }

private:
    UriUriA uri_{};
    bool valid_ = false;
};

std::string precomposed(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // If ICU cannot supply or apply the normalizer, the input goes out unchanged.
    if (U_FAILURE(status)) return text;
    const icu::UnicodeString normalized = nfc->normalize(icu::UnicodeString::fromUTF8(text), status);
    if (U_FAILURE(status)) return text;
    std::string out;
    normalized.toUTF8String(out);
    return out;
}
} // namespace

std::optional<std::map<std::string, std::string>> queryParameters(const std::string& url) {
    ParsedURI parsed(url);
    if (!parsed.valid() || parsed.uri().query.first == nullptr) return std::nullopt;
    std::map<std::string, std::string> parameters;
    UriQueryListA* items = nullptr;
    int count = 0;
    // With plus-to-space off, a '+' stays literal, so "a%20b+c" decodes to "a b+c"; line breaks
    // are left untouched.
    if (uriDissectQueryMallocExA(&items, &count, parsed.uri().query.first, parsed.uri().query.afterLast, URI_FALSE,
                                 URI_BR_DONT_TOUCH) != URI_SUCCESS)
        return std::nullopt;
    for (const UriQueryListA* item = items; item != nullptr; item = item->next)
        parameters.insert_or_assign(item->key ? item->key : "", item->value ? item->value : "");
    uriFreeQueryListA(items);
    return parameters;
}

std::string addDictionaryAsQueryParameters(const std::string& url, const std::map<std::string, std::string>& items) {
    ParsedURI parsed(url);
    if (!parsed.valid() || items.empty()) return url;

    // Held as a linked list of UriQueryListA, which the composer walks.
    std::vector<std::string> texts;
    texts.reserve(items.size() * 2);
    for (const auto& [key, value] : items) {
        texts.push_back(precomposed(key));
        texts.push_back(precomposed(value));
    }
    // The list nodes point into `texts`, which must not change while the composer reads them.
    std::vector<UriQueryListA> list(items.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].key = texts[2 * i].c_str();
        list[i].value = texts[2 * i + 1].c_str();
        list[i].next = i + 1 < list.size() ? &list[i + 1] : nullptr;
    }
    char* composed = nullptr;
    // Spaces are written as %20, not '+'; if composing fails, the URL comes back unchanged.
    if (uriComposeQueryMallocExA(&composed, list.data(), URI_FALSE, URI_FALSE) != URI_SUCCESS || composed == nullptr)
        return url;
    const std::string added(composed);
    free(composed);

    // The rest of the URL stays exactly as it was written.
    const UriUriA& uri = parsed.uri();
    if (uri.query.first != nullptr) {
        // Offsets come from pointer differences because the parse points into `url` itself.
        const auto start = static_cast<std::size_t>(uri.query.first - url.data());
        const auto end = static_cast<std::size_t>(uri.query.afterLast - url.data());
        const std::string existing = url.substr(start, end - start);
        // An empty existing query gets no separator: "a?" plus "ref=x" gives "a?ref=x".
        return url.substr(0, start) + existing + (existing.empty() ? "" : "&") + added + url.substr(end);
    }
    const std::size_t insertAt =
        uri.fragment.first != nullptr ? static_cast<std::size_t>(uri.fragment.first - url.data()) - 1 : url.size();
    return url.substr(0, insertAt) + "?" + added + url.substr(insertAt);
}

} // namespace navorel
