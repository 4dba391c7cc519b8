/*
 * Loads the shipped changelog. It reads the file's bytes, rejects text that is not valid UTF-8,
 * strips HTML comments and hashes what remains as lowercase hex SHA-256. Comment stripping works
 * on user-perceived characters from ICU's character breaks, so escapes, blanks and line breaks are
 * judged as whole clusters. ChangelogPolicy::evaluate then compares that checksum with the one
 * last marked read and picks the status, and the launch context decides whether to present.
 */
#include "Vestibar/ChangelogDocument.h"

#include <openssl/evp.h>
#include <unicode/ubrk.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace navorel {

namespace {

// Every value other than invalidUTF8 gets the message "unknown".
class ChangelogDocumentErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "ChangelogDocumentError"; }
    std::string message(int value) const override {
        return value == static_cast<int>(ChangelogDocumentError::invalidUTF8) ? "invalidUTF8" : "unknown";
    }
};

// The Descriptor guard closes the file on every return path. Reads go in 16 KiB chunks until read
// answers 0, a read interrupted by a signal is retried, and other failures come back as errno in
// the system category.
std::expected<std::string, std::error_code> readWholeFile(const std::filesystem::path& url) {
    struct Descriptor {
        int fd;
        ~Descriptor() { if (fd >= 0) ::close(fd); }
    } file{::open(url.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(file.fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(std::error_code(errno, std::system_category()));
        }
        if (count == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

// ICU converts the text into a scratch buffer only to learn whether the conversion succeeds; the
// converted text is thrown away. An empty text counts as valid.
bool isValidUTF8(std::string_view bytes) {
    if (bytes.empty()) return true;
    // UTF-16 never needs more code units than UTF-8 has bytes.
    std::vector<UChar> converted(bytes.size());
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(converted.data(), static_cast<int32_t>(converted.size()), &length, bytes.data(),
                  static_cast<int32_t>(bytes.size()), &status);
    return U_SUCCESS(status);
}

// Each digest byte becomes two lowercase hex digits, high nibble first, so a byte of 0xA5 gives
// "a5" and the 32-byte SHA-256 digest gives 64 characters.
std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0F];
    }
    return out;
}

// The text as user-perceived characters: the comment rule counts blanks,
// backslashes and line breaks as whole characters, so a carriage return and
// line feed is one line break and a dash carrying an accent is no dash.
class Characters {
public:
    // bounds_ holds the byte offset where each character begins, plus the end. For example,
    // "a\r\nb" gives 0, 1, 3, 4, which is three characters with CR LF as one. If ICU fails, only 0
    // and the end remain, so the whole text counts as a single character.
    explicit Characters(std::string_view text) : text_(text) {
        bounds_.push_back(0);
        if (text.empty()) return;
        UErrorCode status = U_ZERO_ERROR;
        UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        UBreakIterator* breaks = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_SUCCESS(status)) ubrk_setUText(breaks, utext, &status);
        if (U_SUCCESS(status)) {
            ubrk_first(breaks);
            for (int32_t next = ubrk_next(breaks); next != UBRK_DONE; next = ubrk_next(breaks))
                bounds_.push_back(static_cast<std::size_t>(next));
        }
        ubrk_close(breaks);
        utext_close(utext);
        // This keeps the invariant that the last bound is the text's length, so at(i) and slice
        // never run past the text.
        if (bounds_.back() != text.size()) bounds_.push_back(text.size());
    }

    std::size_t count() const { return bounds_.size() - 1; }
    std::string_view at(std::size_t i) const { return text_.substr(bounds_[i], bounds_[i + 1] - bounds_[i]); }
    std::string_view slice(std::size_t from, std::size_t to) const {
        return text_.substr(bounds_[from], bounds_[to] - bounds_[from]);
    }

    bool isBlank(std::size_t i) const { return at(i) == " " || at(i) == "\t"; }
    bool isBackslash(std::size_t i) const { return at(i) == "\\"; }
    // Only the cluster's first code point is checked, so a CR LF cluster counts as one break and a
    // break with combining marks still counts.
    bool isLineBreak(std::size_t i) const {
        const std::string_view c = at(i);
        UChar32 first = 0;
        std::size_t offset = 0;
        U8_NEXT(c.data(), offset, c.size(), first);
        switch (first) {
        case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029: return true;
        default: return false;
        }
    }

    // Each character must equal one byte of the sequence, so a cluster such as a dash with an
    // accent never matches "-". Running past the last character answers false.
    bool matches(std::size_t at, std::string_view sequence) const {
        for (std::size_t k = 0; k < sequence.size(); ++k)
            if (at + k >= count() || this->at(at + k) != sequence.substr(k, 1)) return false;
        return true;
    }
    // First occurrence at or after `from` of an ASCII sequence, one character per byte.
    std::optional<std::size_t> find(std::string_view sequence, std::size_t from) const {
        for (std::size_t i = from; i + sequence.size() <= count(); ++i)
            if (matches(i, sequence)) return i;
        return std::nullopt;
    }

private:
    std::string_view text_;
    std::vector<std::size_t> bounds_;
};

constexpr std::string_view opener = "<!--";
constexpr std::string_view closer = "-->";

} // namespace

const std::error_category& changelogDocumentErrorCategory() {
    static const ChangelogDocumentErrorCategory category;
    return category;
}

std::error_code make_error_code(ChangelogDocumentError error) {
    return {static_cast<int>(error), changelogDocumentErrorCategory()};
}

// Removes each unescaped "<!--" through the next "-->", merging comments separated only by blanks
// into one run. The run's line position then decides how much surrounding whitespace goes too. An
// opener that is never closed ends the search, and the rest is copied unchanged.
std::string strippingHTMLComments(std::string_view text) {
    const Characters chars(text);
    const std::size_t n = chars.count();
    std::string result;
    std::size_t copy = 0;
    std::size_t search = 0;

    for (;;) {
        const auto open = chars.find(opener, search);
        if (!open) break;

        // An odd number of backslashes right before the opener escapes it. For example, "\<!--" is
        // kept as text, while "\\<!--" still opens a comment.
        std::size_t backslashes = 0;
        while (backslashes < *open && chars.isBackslash(*open - backslashes - 1)) ++backslashes;
        if (backslashes % 2 == 1) {
            search = *open + opener.size();
            continue;
        }

        // The opener's own dashes never close it.
        const auto close = chars.find(closer, *open + opener.size());
        if (!close) break;

        const std::size_t runStart = *open;
        std::size_t runEnd = *close + closer.size();
        // Comments separated only by blanks are merged, so "<!--a--> <!--b-->" becomes one run
        // that is cut as a whole.
        while (runEnd < n) {
            std::size_t p = runEnd;
            while (p < n && chars.isBlank(p)) ++p;
            if (!chars.matches(p, opener)) break;
            const auto nextClose = chars.find(closer, p + opener.size());
            if (!nextClose) break;
            runEnd = *nextClose + closer.size();
        }

        std::size_t lineStart = runStart;
        while (lineStart > 0 && !chars.isLineBreak(lineStart - 1)) --lineStart;
        std::size_t lineEnd = runEnd;
        while (lineEnd < n && !chars.isLineBreak(lineEnd)) ++lineEnd;

        auto onlyBlanks = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                if (!chars.isBlank(i)) return false;
            return true;
        };
        const bool beforeBlank = onlyBlanks(lineStart, runStart);
        const bool afterBlank = onlyBlanks(runEnd, lineEnd);
        std::size_t blanksBefore = runStart;
        while (blanksBefore > lineStart && chars.isBlank(blanksBefore - 1)) --blanksBefore;

        std::size_t cutStart = runStart;
        std::size_t cutEnd = runEnd;
        // A run alone on its line takes the whole line and its break. A CR LF is one character, so
        // +1 removes both bytes.
        if (beforeBlank && afterBlank) {
            cutStart = lineStart;
            cutEnd = lineEnd < n ? lineEnd + 1 : n;
        } else if (beforeBlank) {
            // a comment opening a line of text leaves the text's indentation alone
        } else if (runEnd == lineEnd) {
            cutStart = blanksBefore;
        } else if (afterBlank) {
            cutStart = blanksBefore;
            cutEnd = lineEnd;
        } else if (chars.isBlank(runEnd)) {
            cutStart = blanksBefore;
        }

        if (copy < cutStart) result += chars.slice(copy, cutStart);
        // A whole-line cut can reach past where the next run's cut begins, so copy only ever moves
        // forward and nothing is copied twice.
        if (cutEnd > copy) copy = cutEnd;
        search = runEnd;
    }

    result += chars.slice(copy, n);
    return result;
}

// Open and read failures pass through unchanged. The checksum is taken after stripping, so editing
// only comments leaves it, and thus the read state, unchanged.
std::expected<ChangelogDocument, std::error_code> ChangelogDocument::load(const std::filesystem::path& url,
                                                                          std::string version, std::string title) {
    auto bytes = readWholeFile(url);
    if (!bytes) return std::unexpected(bytes.error());
    if (!isValidUTF8(*bytes)) return std::unexpected(make_error_code(ChangelogDocumentError::invalidUTF8));
    std::string markdown = strippingHTMLComments(*bytes);
    std::string checksum = sha256Hex(markdown);
    return ChangelogDocument{std::move(version), std::move(title), std::move(markdown), std::move(checksum)};
}

ChangelogEvaluation ChangelogPolicy::evaluate(const std::optional<ChangelogDocument>& document,
                                              const std::optional<std::string>& readChecksum, LaunchContext context,
                                              bool presentsOnRestoredLaunch) const {
    // The checks run in order. With no document the status is unavailable. With no checksum stored
    // yet, or a matching one, the changelog counts as current and is not presented.
    if (!document) return {ChangelogStatus::unavailable(), false};
    if (!readChecksum || *readChecksum == document->checksum) return {ChangelogStatus::current(), false};
    bool present = false;
    switch (context) {
    case LaunchContext::userInitiated: present = true; break;
    case LaunchContext::backgroundAutomation: present = false; break;
    // A restored launch presents only when the configuration asks for it; background automation
    // never presents.
    case LaunchContext::restored: present = presentsOnRestoredLaunch; break;
    }
    return {ChangelogStatus::unread(document->summary()), present};
}

} // namespace navorel

// The three fields are mixed in the order version, title, checksum, with the usual golden-ratio
// constant and shifts, so swapping two field values changes the hash.
std::size_t std::hash<navorel::ChangelogSummary>::operator()(const navorel::ChangelogSummary& summary) const noexcept {
    std::size_t seed = 0;
    for (const std::string* text : {&summary.version, &summary.title, &summary.checksum})
        seed ^= std::hash<std::string>{}(*text) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}
