/*
 * Rewrites HTML in a single forward pass so that element nesting never goes past a given depth,
 * without building a tree. A small scanner modelled on the HTML tokenizer reads tags, comments and
 * raw-text bodies only as far as it needs to find where each one ends. limitingNesting keeps a
 * stack of open elements, each marked as kept or dropped. It copies every piece of input to the
 * output except the start and end tags of dropped elements and the whole of raw-text elements that
 * open too deep. Inside svg or math, self-closing tags and CDATA sections follow the rules for
 * foreign content.
 */
#include "HTMLNestingLimit.h"

#include <algorithm>
#include <array>
#include <vector>

namespace navorel {

namespace {

// These are the five characters the tokenizer treats as white space inside tags; a vertical tab is
// not one of them.
bool isTagWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isASCIILetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// prefix must already be lower-case, since only the text is lowered. Callers pass `at` no greater
// than the text's size, so the subtraction cannot wrap around.
bool startsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lowered(text[at + i]) != prefix[i]) return false;
    }
    return true;
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// These elements never have content or an end tag, so they never add to the depth, even when
// written without "/>".
bool isVoidElement(std::string_view name) {
    return isOneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img",
                          "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// The content of these elements is not parsed as markup, so tags inside them must not be counted;
// rawTextEnd skips straight to the matching end tag.
bool isRawTextElement(std::string_view name) {
    return isOneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"});
}

// complete stays false when the text ends before the closing '>'. The caller then copies the rest
// of the text as it stands.
struct Tag {
    std::string name;
    std::size_t end = 0; // one past the closing '>', or the end of the text
    bool selfClosing = false;
    bool complete = false;
};

// Reads a tag whose name starts at `at`, following the tokenizer's states so
// that quoted attribute values holding '>' do not end it early.
Tag readTag(std::string_view html, std::size_t at) {
    Tag tag;
    // Attribute names and values are walked but not stored; only the lowered tag name is kept. In
    // <a title="x>y" href=z>, the '>' inside the quotes is passed over in doubleQuoted, and the
    // tag ends at the last '>'.
    enum class State { name, beforeAttributeName, attributeName, afterAttributeName, beforeValue, doubleQuoted,
                       singleQuoted, unquoted, afterQuotedValue, selfClosingStart };
    State state = State::name;
    std::size_t i = at;
    while (i < html.size()) {
        char c = html[i];
        switch (state) {
        case State::name:
            if (isTagWhiteSpace(c)) state = State::beforeAttributeName;
            else if (c == '/') state = State::selfClosingStart;
            else if (c == '>') { tag.end = i + 1; tag.complete = true; return tag; }
            else tag.name.push_back(lowered(c));
            ++i;
            break;
        case State::beforeAttributeName:
            if (c == '/') state = State::selfClosingStart;
            else if (c == '>') { tag.end = i + 1; tag.complete = true; return tag; }
            else if (!isTagWhiteSpace(c)) state = State::attributeName;
            ++i;
            break;
        case State::attributeName:
            if (isTagWhiteSpace(c)) state = State::afterAttributeName;
            else if (c == '/') state = State::selfClosingStart;
            else if (c == '=') state = State::beforeValue;
            else if (c == '>') { tag.end = i + 1; tag.complete = true; return tag; }
            ++i;
            break;
        case State::afterAttributeName:
            if (c == '/') state = State::selfClosingStart;
            else if (c == '=') state = State::beforeValue;
            else if (c == '>') { tag.end = i + 1; tag.complete = true; return tag; }
            else if (!isTagWhiteSpace(c)) state = State::attributeName;
            ++i;
            break;
        // A character that starts an unquoted value is not consumed here, so the unquoted state
        // reads it again.
        case State::beforeValue:
            if (c == '"') { state = State::doubleQuoted; ++i; }
            else if (c == '\'') { state = State::singleQuoted; ++i; }
            else if (c == '>') { tag.end = i + 1; tag.complete = true; return tag; }
            else if (isTagWhiteSpace(c)) ++i;
            else state = State::unquoted;
            break;
        case State::doubleQuoted:
            if (c == '"') state = State::afterQuotedValue;
            ++i;
            break;
        case State::singleQuoted:
            if (c == '\'') state = State::afterQuotedValue;
            ++i;
            break;
        case State::unquoted:
            if (isTagWhiteSpace(c)) state = State::beforeAttributeName;
            else if (c == '>') { tag.end = i + 1; tag.complete = true; return tag; }
            ++i;
            break;
        // A character right after a closing quote, with no space in between, starts a new
        // attribute name without being consumed, as the tokenizer does.
        case State::afterQuotedValue:
            if (isTagWhiteSpace(c)) { state = State::beforeAttributeName; ++i; }
            else if (c == '/') { state = State::selfClosingStart; ++i; }
            else if (c == '>') { tag.end = i + 1; tag.complete = true; return tag; }
            else state = State::beforeAttributeName;
            break;
        // A '/' not followed by '>' is ignored, and the same character is read again in
        // beforeAttributeName, so <br/x> goes on with x as an attribute.
        case State::selfClosingStart:
            if (c == '>') { tag.end = i + 1; tag.complete = true; tag.selfClosing = true; return tag; }
            state = State::beforeAttributeName;
            break;
        }
    }
    // The input ended inside the tag: the tag is incomplete, and end covers everything that is
    // left.
    tag.end = html.size();
    return tag;
}

// Where a comment that starts at `at` ("<!--") ends.
std::size_t commentEnd(std::string_view html, std::size_t at) {
    // The tokenizer ends "<!-->" and "<!--->" at once, so these two short forms are checked before
    // the search for "-->" or "--!>". The caller matched "<!--" here, so body never passes the
    // text's end.
    std::size_t body = at + 4;
    if (html.compare(body, 1, ">") == 0) return body + 1;
    if (html.compare(body, 2, "->") == 0) return body + 2;
    for (std::size_t i = body; i < html.size(); ++i) {
        if (html.compare(i, 3, "-->") == 0) return i + 3;
        if (html.compare(i, 4, "--!>") == 0) return i + 4;
    }
    return html.size();
}

// Where the raw text of `name` ends: at its end tag, or at the end of the text.
std::size_t rawTextEnd(std::string_view html, std::size_t from, std::string_view name) {
    // An end tag closes the element only when its name matches and is followed by white space,
    // '/', '>' or the end of the text, so "</scriptx" does not end a script. The position returned
    // is that end tag's '<'.
    for (auto i = html.find("</", from); i != std::string_view::npos; i = html.find("</", i + 2)) {
        auto after = i + 2 + name.size();
        if (startsWithIgnoringCase(html, i + 2, name) &&
            (after == html.size() || isTagWhiteSpace(html[after]) || html[after] == '/' || html[after] == '>')) {
            return i;
        }
    }
    return html.size();
}

// dropped marks an element whose start tag was removed, so its end tag is removed too and
// keptDepth is not lowered for it.
struct OpenElement {
    std::string name;
    bool dropped = false;
};

} // namespace

std::string limitingNesting(std::string_view html, std::size_t maximumDepth) {
    std::string out;
    out.reserve(html.size());
    std::vector<OpenElement> open;
    // Counts only elements whose tags are kept. Dropped ones stay on open just so that their end
    // tags can be matched.
    std::size_t keptDepth = 0;
    std::size_t foreignDepth = 0; // open svg and math elements

    std::size_t i = 0;
    while (i < html.size()) {
        auto lt = html.find('<', i);
        if (lt == std::string_view::npos) {
            out.append(html.substr(i));
            break;
        }
        out.append(html.substr(i, lt - i));
        i = lt;
        // At the end of the text next is '\0', which matches none of the cases below, so a final
        // '<' is copied as text.
        auto next = i + 1 < html.size() ? html[i + 1] : '\0';

        if (html.compare(i, 4, "<!--") == 0) {
            auto end = commentEnd(html, i);
            out.append(html.substr(i, end - i));
            i = end;
        } else if (next == '!' || next == '?' || (next == '/' && !(i + 2 < html.size() && isASCIILetter(html[i + 2])))) {
            std::size_t end;
            // CDATA is recognised only within foreign content, as the tokenizer does; elsewhere
            // "<![CDATA[" ends at the first '>'.
            if (foreignDepth > 0 && html.compare(i, 9, "<![CDATA[") == 0) {
                auto close = html.find("]]>", i + 9);
                end = close == std::string_view::npos ? html.size() : close + 3;
            } else {
                auto close = html.find('>', i + 2);
                end = close == std::string_view::npos ? html.size() : close + 1;
            }
            out.append(html.substr(i, end - i));
            i = end;
        } else if (next == '/') {
            auto tag = readTag(html, i + 2);
            bool drop = false;
            // An end tag closes an element only when it names the innermost open one; any other
            // end tag is copied and leaves the stack alone. In <b><i>x</b></i>, the </b> pops
            // nothing and the </i> pops i.
            if (!open.empty() && open.back().name == tag.name) {
                drop = open.back().dropped;
                if (!drop) --keptDepth;
                if (tag.name == "svg" || tag.name == "math") --foreignDepth;
                open.pop_back();
            }
            if (!drop) out.append(html.substr(i, tag.end - i));
            i = tag.end;
        } else if (isASCIILetter(next)) {
            auto tag = readTag(html, i + 1);
            bool isForeignRoot = tag.name == "svg" || tag.name == "math";
            bool tooDeep = keptDepth >= maximumDepth;
            // Tags that open nothing are copied without being counted. These are unfinished tags
            // at the end of the text, void elements, and self-closing tags inside svg or math or
            // on an svg or math root itself, where "/>" really closes the element.
            if (!tag.complete || isVoidElement(tag.name) || (tag.selfClosing && (foreignDepth > 0 || isForeignRoot))) {
                out.append(html.substr(i, tag.end - i));
                i = tag.end;
            } else if (tag.name == "plaintext" && (tooDeep || foreignDepth == 0)) {
                if (!tooDeep) out.append(html.substr(i));
                i = html.size();
            } else if (isRawTextElement(tag.name) && (tooDeep || foreignDepth == 0)) {
                // Too deep, such an element goes whole even inside svg or math:
                // the parser may no longer see the foreign element around it and
                // would read its content as page text.
                auto contentEnd = rawTextEnd(html, tag.end, tag.name);
                // end is one past the end tag's '>', or the end of the text when no end tag
                // exists.
                auto end = contentEnd == html.size() ? contentEnd : readTag(html, contentEnd + 2).end;
                if (!tooDeep) out.append(html.substr(i, end - i));
                i = end;
            } else {
                // A too-deep element is still pushed, marked as dropped, so that its end tag can
                // be found and removed; its children then see keptDepth unchanged. With
                // maximumDepth 2, <a><b><c>t</c></b></a> becomes <a><b>t</b></a>.
                open.push_back({tag.name, tooDeep});
                // foreignDepth rises even for a dropped svg or math, so self-closing tags and
                // CDATA inside it keep their foreign handling in this pass.
                if (isForeignRoot) ++foreignDepth;
                if (!tooDeep) {
                    ++keptDepth;
                    out.append(html.substr(i, tag.end - i));
                }
                i = tag.end;
            }
        } else {
            // A '<' that starts no tag, as in "a < b", is copied as text.
            out.push_back('<');
            ++i;
        }
    }
    return out;
}

} // namespace navorel
