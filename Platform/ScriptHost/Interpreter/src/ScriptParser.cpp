/*
 * Builds a ScriptProgram syntax tree from the tokens that tokenizeScript produces, using a
 * recursive-descent Parser. program() sorts each top-level line into a property, a handler or a
 * statement. Expressions descend through precedence levels from "or" down to primaries. Words are
 * resolved against vocabulary_, a stack of terminologies: the base one is always present, and a
 * tell block naming an application by literal text adds that application's terminology. Handler
 * bodies see only the base terminology. All levels share depth_, which limits nesting to 200, and
 * every failure throws a syntax ScriptError that names what was expected, what was found and the
 * line.
 */
#include "ScriptInterpreter/ScriptParser.h"

#include "ScriptInterpreter/ScriptError.h"
#include "ScriptInterpreter/ScriptLexer.h"

#include <optional>
#include <set>
#include <variant>

namespace navorel {

namespace {

using Kind = ScriptToken::Kind;
using BinaryOperator = syntax::BinaryOperator;

// Names accepted after "as" and, when no vocabulary term claims the word, read as bare class
// values.
const std::set<std::string> typeNames = {"text", "string", "list", "record", "integer", "real", "number", "boolean",
                                         "class", "unicode text"};
// "front" and "back" are synonyms of "first" and "last"; "first" itself is here, so
// numberedOrdinals starts at "second".
const std::map<std::string, ElementForm> ordinals = {
    {"first", ElementForm::first}, {"front", ElementForm::first}, {"last", ElementForm::last},
    {"back", ElementForm::last},   {"middle", ElementForm::middle}, {"some", ElementForm::some}};
// Each word becomes an index element, so "third item of L" is read as item 3 of L.
const std::map<std::string, std::int64_t> numberedOrdinals = {
    {"second", 2}, {"third", 3}, {"fourth", 4}, {"fifth", 5}, {"sixth", 6}, {"seventh", 7}, {"eighth", 8},
    {"ninth", 9},  {"tenth", 10}};
// Words that end an expression or belong to a statement's own syntax.
const std::set<std::string> reservedWords = {
    "to",   "then", "else", "end",   "of",    "in",   "and",    "or",     "is",   "as",      "times", "until",
    "while", "with", "from", "by",   "whose", "where", "contains", "does", "given", "on",    "if",    "repeat",
    "tell", "try",  "return", "set", "error", "exit", "not",   "my",   "me",     "it",     "its",  "every",
    "true", "false", "null", "whose", "named", "equals", "starts", "begins", "ends", "comes", "isn't", "doesn't"};

// Only these symbol tokens can be comparisons; the lexer has already turned "<=", ">=", "<>" into
// "≤", "≥", "≠".
const std::pair<const char*, BinaryOperator> comparisonSymbols[] = {
    {"=", BinaryOperator::equal}, {"≠", BinaryOperator::notEqual},    {"<", BinaryOperator::less},
    {">", BinaryOperator::greater}, {"≤", BinaryOperator::lessOrEqual}, {"≥", BinaryOperator::greaterOrEqual}};
// Tried in order, so a longer spelling comes before its own beginning.
const std::pair<std::vector<std::string>, BinaryOperator> comparisonSpellings[] = {
    {{"is", "not", "equal", "to"}, BinaryOperator::notEqual},
    {{"is", "not", "in"}, BinaryOperator::isNotIn},
    {{"is", "not", "contained", "by"}, BinaryOperator::isNotIn},
    {{"is", "not"}, BinaryOperator::notEqual},
    {{"is", "equal", "to"}, BinaryOperator::equal},
    {{"is", "in"}, BinaryOperator::isIn},
    {{"is", "contained", "by"}, BinaryOperator::isIn},
    {{"is", "greater", "than", "or", "equal", "to"}, BinaryOperator::greaterOrEqual},
    {{"is", "less", "than", "or", "equal", "to"}, BinaryOperator::lessOrEqual},
    {{"is", "greater", "than"}, BinaryOperator::greater},
    {{"is", "less", "than"}, BinaryOperator::less},
    {{"greater", "than", "or", "equal", "to"}, BinaryOperator::greaterOrEqual},
    {{"less", "than", "or", "equal", "to"}, BinaryOperator::lessOrEqual},
    {{"greater", "than"}, BinaryOperator::greater},
    {{"less", "than"}, BinaryOperator::less},
    {{"comes", "before"}, BinaryOperator::less},
    {{"comes", "after"}, BinaryOperator::greater},
    {{"isn't", "equal", "to"}, BinaryOperator::notEqual},
    {{"isn't"}, BinaryOperator::notEqual},
    {{"is"}, BinaryOperator::equal},
    {{"equals"}, BinaryOperator::equal},
    {{"does", "not", "contain"}, BinaryOperator::doesNotContain},
    {{"doesn't", "contain"}, BinaryOperator::doesNotContain},
    {{"contains"}, BinaryOperator::contains},
    {{"starts", "with"}, BinaryOperator::startsWith},
    {{"begins", "with"}, BinaryOperator::startsWith},
    {{"ends", "with"}, BinaryOperator::endsWith},
};

// Statements of the language that this interpreter does not run.
const std::set<std::string> unsupportedStatementWords = {"considering", "ignoring", "using", "with", "script",
                                                         "property", "continue"};

// Holds the tokens, a read position that never passes the final end token, and the vocabulary
// stack that words are looked up in. Each level of the grammar is a method that consumes tokens
// and returns a node.
class Parser {
public:
    Parser(std::vector<ScriptToken> tokens, const ScriptTerminologyLookup& lookup)
        : tokens_(std::move(tokens)), lookup_(lookup) {
        // The base terminology stays at the bottom of the stack for the whole parse.
        vocabulary_.push_back(&ScriptTerminology::base());
    }

    ScriptProgram program() {
        ScriptProgram program;
        // Each pass reads one top-level item and then requires a line end; "use" lines are skipped
        // without producing anything.
        skipNewlines();
        while (!at(Kind::end)) {
            const ScriptToken& t = peek();
            if (t.isWord("use")) {
                while (!at(Kind::newline) && !at(Kind::end)) ++pos_;
            } else if (t.isWord("property") || t.isWord("prop")) {
                ++pos_;
                ScriptPropertyDefinition property;
                property.name = identifier("a property name");
                expectSymbol(":");
                // "a reference to" is dropped, so the property's initial value is just the
                // expression that follows.
                if (peek().isWord("a") && peek(1).isWord("reference") && peek(2).isWord("to")) pos_ += 3;
                property.initial = expression();
                program.properties.push_back(std::move(property));
            } else if (t.isWord("on") || t.isWord("to")) {
                // Handlers are only recognised here, so "on" or "to" starting a nested line is not
                // a handler definition.
                program.handlers.push_back(handler());
            } else {
                program.topLevel.push_back(statement());
            }
            endOfStatement();
            skipNewlines();
        }
        return program;
    }

private:
    std::vector<ScriptToken> tokens_;
    // Lookup that returns an application's terminology by name or identifier; it may be empty, in
    // which case tell blocks add no terms.
    const ScriptTerminologyLookup& lookup_;
    // Always a valid index because next() stops at the last token, which the lexer guarantees is
    // the end token.
    std::size_t pos_ = 0;
    // Every entry is searched by termAt, and the longest match wins; tell statements push and pop
    // entries, and handler() swaps the whole stack out and back.
    std::vector<const ScriptTerminology*> vocabulary_;
    // Current nesting level, raised by DepthGuard and ChainGuard and lowered when they go out of
    // scope.
    int depth_ = 0;

    // ----- tokens

    const ScriptToken& peek(std::size_t ahead = 0) const {
        // Reads past the end are clamped to the last token, so look-ahead such as peek(2) near the
        // end sees the end token, not garbage.
        std::size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
        return tokens_[i];
    }
    bool at(Kind kind) const { return peek().kind == kind; }
    bool atWord(const char* w) const { return peek().isWord(w); }
    bool atSymbol(const char* s) const { return peek().isSymbol(s); }
    const ScriptToken& next() {
        const ScriptToken& t = peek();
        // The position never moves past the end token, so repeated next() calls at the end keep
        // returning it.
        if (pos_ < tokens_.size() - 1) ++pos_;
        return t;
    }
    bool acceptWord(const char* w) {
        if (!atWord(w)) return false;
        ++pos_;
        return true;
    }
    bool acceptSymbol(const char* s) {
        if (!atSymbol(s)) return false;
        ++pos_;
        return true;
    }
    void skipNewlines() {
        while (at(Kind::newline)) ++pos_;
    }

    static std::string describe(const ScriptToken& t) {
        switch (t.kind) {
        case Kind::newline: return "end of line";
        case Kind::end: return "end of script";
        // A text token is shown inside quotes, for example “"abc"”.
        case Kind::text: return "“\"" + t.text + "\"”";
        default: return "“" + t.text + "”";
        }
    }
    [[noreturn]] void fail(const std::string& expected) const {
        throw ScriptError(ScriptErrorNumber::syntax,
                          "Expected " + expected + " but found " + describe(peek()) + " (line " +
                              std::to_string(peek().line) + ").");
    }
    // Read as an expression, these would become a lookup in the addressed
    // application and fail as a missing object or with an unrelated syntax
    // error; naming them says what the script needs.
    [[noreturn]] void unsupported(const ScriptToken& t) const {
        std::string construct = t.text;
        // For "using terms from …" the message names "using terms", which is more telling than
        // "using" alone.
        if ((t.lower == "using" || t.lower == "with") && peek(1).kind == Kind::word) construct += " " + peek(1).text;
        throw ScriptError(ScriptErrorNumber::syntax, "The statement “" + construct + "” is not supported (line " +
                                                         std::to_string(t.line) + ").");
    }
    void expectWord(const char* w) {
        if (!acceptWord(w)) fail(std::string("“") + w + "”");
    }
    void expectSymbol(const char* s) {
        if (!acceptSymbol(s)) fail(std::string("“") + s + "”");
    }
    void endOfStatement() {
        if (!at(Kind::newline) && !at(Kind::end)) fail("end of line");
    }
    std::string identifier(const char* what) {
        // A bar word is accepted whatever it contains, so |end| can name a variable even though
        // "end" is reserved.
        if (at(Kind::barWord)) return next().text;
        if (at(Kind::word) && !reservedWords.contains(peek().lower)) return next().text;
        fail(what);
    }

    // ----- vocabulary

    struct TermMatch {
        // The matched term, or null when no terminology matches.
        const ScriptTerm* term = nullptr;
        // Whether the words matched the term's plural form, which termExpression reads as "every".
        bool plural = false;
        // How many tokens the match covers; callers advance pos_ by this count.
        std::size_t words = 0;
    };
    TermMatch termAt(std::size_t offset = 0) const {
        std::vector<std::string> words;
        // At most five consecutive word tokens are collected, and the collection stops at the
        // first token that is not a word.
        for (std::size_t i = offset; i < offset + 5; ++i) {
            const ScriptToken& t = peek(i);
            if (t.kind != Kind::word) break;
            words.push_back(t.lower);
        }
        TermMatch best;
        if (words.empty()) return best;
        for (const ScriptTerminology* terms : vocabulary_) {
            auto match = terms->longestMatch(words);
            // A strictly longer match is needed to replace the best, so on a tie the earlier
            // terminology (the base) keeps it; if the base matches one word and an application's
            // terminology matches two, the application's term wins.
            if (match.term && match.wordCount > best.words) best = {match.term, match.plural, match.wordCount};
        }
        return best;
    }
    // The command's parameter label that starts here, if one does.
    std::optional<std::string> commandLabelAt(const ScriptTerm& command) const {
        // Labels are tried in parameterLabels order, and the first one whose words all match is
        // returned.
        for (const auto& label : command.parameterLabels)
            if (labelAt(label)) return label;
        return std::nullopt;
    }
    bool labelAt(const std::string& label) const {
        // The label is split on single spaces, and each part must match the next token: for "with
        // properties" peek(0) must be "with" and peek(1) "properties".
        std::size_t i = 0, start = 0;
        while (start <= label.size()) {
            std::size_t space = label.find(' ', start);
            std::string word = label.substr(start, space == std::string::npos ? std::string::npos : space - start);
            if (!peek(i).isWord(word.c_str())) return false;
            ++i;
            if (space == std::string::npos) break;
            start = space + 1;
        }
        return true;
    }
    std::size_t labelWords(const std::string& label) const {
        std::size_t count = 1;
        // A count of spaces plus one, matching how labelAt splits the label: "with properties"
        // gives 2.
        for (char c : label) count += c == ' ';
        return count;
    }

    // ----- building nodes

    template <class Node>
    static ScriptExpressionPointer node(Node expression) {
        // Nodes are shared and immutable once built, so a subtree such as an owner can be
        // referenced from several parents.
        return std::make_shared<const ScriptExpression>(ScriptExpression{std::move(expression)});
    }
    template <class Node>
    static ScriptStatementPointer statementNode(Node statement) {
        return std::make_shared<const ScriptStatement>(ScriptStatement{std::move(statement)});
    }
    static ScriptExpressionPointer literal(ScriptValue value) { return node(syntax::Literal{std::move(value)}); }
    static ScriptExpressionPointer binary(BinaryOperator op, ScriptExpressionPointer left, ScriptExpressionPointer right) {
        return node(syntax::Binary{op, std::move(left), std::move(right)});
    }
    static ScriptExpressionPointer variable(std::string name, bool scriptScope) {
        // The key is lower case so that variable lookups ignore case, while name keeps the
        // spelling the script used.
        std::string key = lowercased(name);
        return node(syntax::Variable{std::move(name), std::move(key), scriptScope});
    }

    // ----- depth

    // The tree's depth is what evaluating it and freeing it recurse through,
    // so every level counts: nested parts and each link of an operator or
    // possessive chain alike (`1 & 1 & 1` is as deep as `((1 & 1) & 1)`).
    static constexpr int maximumDepth = 200;
    struct DepthGuard {
        Parser& parser;
        explicit DepthGuard(Parser& p) : parser(p) {
            // Guards one level for the current call and throws once more than maximumDepth levels
            // are open.
            if (++parser.depth_ > maximumDepth) parser.fail("a shallower expression");
        }
        ~DepthGuard() { --parser.depth_; }
    };
    // One level per link of a chain, held until the chain ends.
    struct ChainGuard {
        // Unlike DepthGuard, it raises depth_ once per link, so a long flat chain counts as deep
        // as the tree it builds: in "1 & 2 & 3" two levels are held until concatenation() returns.
        Parser& parser;
        int links = 0;
        explicit ChainGuard(Parser& p) : parser(p) {}
        ~ChainGuard() { parser.depth_ -= links; }
        void link() {
            ++links;
            if (++parser.depth_ > maximumDepth) parser.fail("a shallower expression");
        }
    };

    // ----- operators, loosest first

    ScriptExpressionPointer expression() { return orExpression(); }

    ScriptExpressionPointer orExpression() {
        auto left = andExpression();
        ChainGuard chain(*this);
        // Left-associative: "a or b or c" becomes ((a or b) or c).
        while (acceptWord("or")) {
            chain.link();
            left = binary(BinaryOperator::logicalOr, left, andExpression());
        }
        return left;
    }
    ScriptExpressionPointer andExpression() {
        auto left = notExpression();
        ChainGuard chain(*this);
        while (acceptWord("and")) {
            chain.link();
            left = binary(BinaryOperator::logicalAnd, left, notExpression());
        }
        return left;
    }
    ScriptExpressionPointer notExpression() {
        // "not" binds looser than comparison, so "not a = b" is not (a = b); "not not x" recurses
        // once per "not", each with its own level.
        if (atWord("not")) {
            DepthGuard guard(*this);
            ++pos_;
            return node(syntax::Not{notExpression()});
        }
        return comparison();
    }

    ScriptExpressionPointer comparison() {
        auto left = coercion();
        ChainGuard chain(*this);
        // Comparisons chain to the left, so "a < b < c" builds ((a < b) < c).
        while (auto op = comparisonOperator()) {
            chain.link();
            left = binary(*op, left, coercion());
        }
        return left;
    }
    // Reads a comparison operator in any of its spellings.
    std::optional<BinaryOperator> comparisonOperator() {
        const ScriptToken& t = peek();
        // A symbol token that is not a comparison, such as "&", ends the search at once without
        // touching the word spellings.
        if (t.kind == Kind::symbol) {
            for (const auto& [symbol, op] : comparisonSymbols) {
                if (t.text == symbol) {
                    ++pos_;
                    return op;
                }
            }
            return std::nullopt;
        }
        if (t.kind != Kind::word) return std::nullopt;
        // Spellings are tried in table order: for "x is greater than y" the longer "is greater
        // than or equal to" fails at "y", then "is greater than" matches and three tokens are
        // consumed.
        for (const auto& [words, op] : comparisonSpellings) {
            if (wordsAt(words)) {
                pos_ += words.size();
                return op;
            }
        }
        return std::nullopt;
    }
    bool wordsAt(const std::vector<std::string>& words) const {
        for (std::size_t i = 0; i < words.size(); ++i)
            if (!peek(i).isWord(words[i].c_str())) return false;
        return true;
    }

    ScriptExpressionPointer coercion() {
        auto left = concatenation();
        ChainGuard chain(*this);
        // "as" sits between comparison and concatenation, so "a & b as text" coerces (a & b), and
        // "x as text as list" applies both in turn.
        while (acceptWord("as")) {
            chain.link();
            left = node(syntax::Coercion{left, typeName()});
        }
        return left;
    }
    std::string typeName() {
        if (at(Kind::chevron)) {
            std::string type = next().lower;
            // Of the chevron forms, only «class utf8», with or without a trailing space, is known,
            // and it becomes "utf8".
            if (type == "class utf8" || type == "class utf8 ") return "utf8";
            fail("a type this interpreter knows");
        }
        // "unicode text" is two word tokens, so it is checked as a pair and read as "text".
        if (atWord("unicode") && peek(1).isWord("text")) {
            pos_ += 2;
            return "text";
        }
        if (at(Kind::word) && typeNames.contains(peek().lower)) return next().lower;
        fail("a class name");
    }

    ScriptExpressionPointer concatenation() {
        auto left = additive();
        ChainGuard chain(*this);
        while (acceptSymbol("&")) {
            chain.link();
            left = binary(BinaryOperator::concatenate, left, additive());
        }
        return left;
    }
    ScriptExpressionPointer additive() {
        // Left-associative: "1 - 2 - 3" is ((1 - 2) - 3).
        auto left = multiplicative();
        ChainGuard chain(*this);
        for (;;) {
            std::optional<BinaryOperator> op;
            if (atSymbol("+")) op = BinaryOperator::add;
            else if (atSymbol("-")) op = BinaryOperator::subtract;
            else return left;
            chain.link();
            ++pos_;
            left = binary(*op, left, multiplicative());
        }
    }
    ScriptExpressionPointer multiplicative() {
        auto left = unary();
        ChainGuard chain(*this);
        for (;;) {
            std::optional<BinaryOperator> op;
            if (atSymbol("*")) op = BinaryOperator::multiply;
            else if (atSymbol("/")) op = BinaryOperator::divide;
            else if (atWord("div")) op = BinaryOperator::integerDivide;
            else if (atWord("mod")) op = BinaryOperator::remainder;
            else return left;
            chain.link();
            ++pos_;
            left = binary(*op, left, unary());
        }
    }
    ScriptExpressionPointer unary() {
        DepthGuard guard(*this);
        // Negation wraps a whole unary, power included, so "-2 ^ 2" is -(2 ^ 2), which is -4.
        if (acceptSymbol("-")) return node(syntax::Negation{unary()});
        if (acceptSymbol("+")) return unary();
        auto base = postfix();
        // The exponent is itself a unary, which makes power right-associative ("2 ^ 3 ^ 2" is 2 ^
        // 9) and allows "2 ^ -1".
        if (acceptSymbol("^")) return binary(BinaryOperator::power, base, unary());
        return base;
    }

    // ----- possessives and references

    // A primary followed by possessives: X's Y's Z.
    ScriptExpressionPointer postfix() {
        auto left = primary();
        ChainGuard chain(*this);
        // Each possessive wraps the result so far as the owner of the next part: "a's b's c" reads
        // c of (b of a).
        while (at(Kind::possessive)) {
            chain.link();
            ++pos_;
            left = afterPossessive(left);
        }
        return left;
    }

    // A name followed by ":" starts a bridge call with labelled arguments, and a name followed by
    // "(" starts one with a plain selector. A non-command vocabulary term becomes a property or
    // element of the owner, and any other name becomes a Label of it.
    ScriptExpressionPointer afterPossessive(ScriptExpressionPointer owner) {
        const ScriptToken& t = peek();
        bool nameToken = t.kind == Kind::word || t.kind == Kind::barWord;
        if (nameToken && peek(1).isSymbol(":")) return bridgeCall(owner);
        if (nameToken && peek(1).isSymbol("(")) {
            // The selector gets no colon here: "x's count()" calls "count" with an empty argument
            // list.
            std::string selector = next().text;
            return node(syntax::BridgeCall{owner, std::move(selector), arguments()});
        }
        if (t.kind == Kind::word) {
            TermMatch match = termAt();
            if (match.term && match.term->kind != ScriptTerm::Kind::command) {
                pos_ += match.words;
                return termExpression(match, owner);
            }
        }
        if (nameToken) return node(syntax::Label{next().text, owner});
        fail("a property or handler name after “'s”");
    }

    // x's initWithData:d encoding:4
    ScriptExpressionPointer bridgeCall(ScriptExpressionPointer owner) {
        // Each "name:" adds to the selector and reads one full expression, so "x's initWithData:d
        // encoding:4" gives the selector "initWithData:encoding:" with the arguments d and 4.
        syntax::BridgeCall call{owner, "", {}};
        while ((at(Kind::word) || at(Kind::barWord)) && peek(1).isSymbol(":")) {
            call.selector += next().text + ":";
            // Skips the ":" token, which was already checked by the loop condition.
            ++pos_;
            call.arguments.push_back(expression());
        }
        return node(std::move(call));
    }

    ScriptExpressionList arguments() {
        expectSymbol("(");
        ScriptExpressionList args;
        // "()" is allowed and gives no arguments; line breaks are not skipped inside the
        // parentheses.
        if (acceptSymbol(")")) return args;
        do {
            args.push_back(expression());
        } while (acceptSymbol(","));
        expectSymbol(")");
        return args;
    }

    // The container after “of” / “in” of a term, if there is one.
    ScriptExpressionPointer optionalContainer(bool allowIn) {
        // The container is a postfix, not a full expression, so in "item 1 of x & y" only x is the
        // container. Properties pass allowIn false, so "in" after a property is left for whatever
        // follows.
        if (acceptWord("of") || (allowIn && acceptWord("in"))) {
            DepthGuard guard(*this);
            return postfix();
        }
        return nullptr;
    }

    // An element key: a literal, a variable or a parenthesised expression,
    // never followed by its own “of” (that belongs to the element).
    ScriptExpressionPointer keyPrimary() {
        const ScriptToken& t = peek();
        // Literals and parentheses go through primary(), which does not look for "of", so in "item
        // i of x" i is the key and "of x" is left for the element's container.
        if (t.kind == Kind::integer || t.kind == Kind::real || t.kind == Kind::text) return primary();
        if (t.isSymbol("(")) return primary();
        // Only a minus right before a number is taken, so "item -1 of L" works while "-x" is not a
        // key.
        if (t.isSymbol("-") && (peek(1).kind == Kind::integer || peek(1).kind == Kind::real)) {
            ++pos_;
            return node(syntax::Negation{primary()});
        }
        if (t.isWord("my")) {
            ++pos_;
            return variable(identifier("a property name"), true);
        }
        // A word that is reserved or starts a vocabulary term is not taken as a variable key, so
        // "window named x" is not misread with "named" as the key.
        if ((t.kind == Kind::word && !reservedWords.contains(t.lower) && !termAt().term) || t.kind == Kind::barWord)
            return variable(next().text, false);
        return nullptr;
    }

    ScriptExpressionPointer whoseClause() {
        if (acceptWord("whose") || acceptWord("where")) return expression();
        return nullptr;
    }

    // After a class, property or plural term has been read.
    ScriptExpressionPointer termExpression(const TermMatch& match, ScriptExpressionPointer owner) {
        const ScriptTerm& term = *match.term;
        if (term.kind == ScriptTerm::Kind::property)
            return node(syntax::Property{term.name, owner ? owner : optionalContainer(false)});
        syntax::Element element{.className = term.name};
        if (match.plural) {
            element.form = ElementForm::every;
        } else if (acceptWord("id")) {
            element.form = ElementForm::id;
            element.key = keyPrimary();
            if (!element.key) fail("an identifier");
        } else if (acceptWord("index")) {
            element.form = ElementForm::index;
            element.key = keyPrimary();
            if (!element.key) fail("an index");
        } else if (acceptWord("named")) {
            element.form = ElementForm::name;
            element.key = keyPrimary();
            if (!element.key) fail("a name");
        } else if (auto key = keyPrimary()) {
            element.form = ElementForm::indexOrName;
            element.key = key;
        } else {
            // A bare class name: `make tab`, `class of x is window`.
            return literal(ClassValue{term.name});
        }
        // "in" is allowed as well as "of" for elements, unlike for properties.
        element.container = owner ? owner : optionalContainer(true);
        // Only the plural "every" form reads a whose clause here.
        if (element.form == ElementForm::every) element.test = whoseClause();
        return node(std::move(element));
    }

    // every X, first X, last X … with their container and whose clause.
    ScriptExpressionPointer ordinalElement(ElementForm form, std::optional<std::int64_t> index) {
        TermMatch match = termAt();
        // Ordinals and "every" require a class term straight after them; a property or command
        // term fails here.
        if (!match.term || match.term->kind != ScriptTerm::Kind::className) fail("a class name");
        pos_ += match.words;
        syntax::Element element{.className = match.term->name, .form = form};
        if (index) element.key = literal(*index);
        element.container = optionalContainer(true);
        element.test = whoseClause();
        // If the whose clause came first, the container may follow it: in "every file whose size >
        // 0 in f" the test stops before "in", which is then read as the container.
        if (element.test && !element.container) element.container = optionalContainer(true);
        return node(std::move(element));
    }

    // ----- commands

    ScriptExpressionPointer command(const ScriptTerm& term) {
        syntax::Command command{.name = term.name};
        // "make" takes its class straight from the vocabulary ("make new window"), with "new"
        // optional, and stores it as a class value in the direct parameter.
        if (term.name == "make") {
            acceptWord("new");
            TermMatch match = termAt();
            if (!match.term || match.term->kind != ScriptTerm::Kind::className) fail("a class name");
            pos_ += match.words;
            command.direct = literal(ClassValue{match.term->name});
        } else {
            if (term.name == "count") acceptWord("of");
            // The direct parameter is a unary, so binary operators after it belong to the
            // enclosing expression: "count x + 1" is (count x) + 1. "count of every X" and "count
            // every X" both reach the every form.
            if ((term.name == "count" && atWord("every")) || startsDirectParameter(term)) command.direct = unary();
        }
        // Labelled parameters may come in any order. Each value is a unary, except after "as",
        // where a type name is read and stored as a class value.
        while (auto label = commandLabelAt(term)) {
            pos_ += labelWords(*label);
            if (*label == "as") command.named.push_back({*label, literal(ClassValue{typeName()})});
            else command.named.push_back({*label, unary()});
        }
        return node(std::move(command));
    }
    bool startsDirectParameter(const ScriptTerm& term) const {
        const ScriptToken& t = peek();
        // A direct parameter starts only with a value: not at a line end, a possessive, a
        // parameter label, or a word in enders. Among symbols only "(", "{" and "-" count;
        // numbers, texts, chevrons and bar words always start one.
        if (t.kind == Kind::newline || t.kind == Kind::end) return false;
        if (t.kind == Kind::symbol) return t.text == "(" || t.text == "{" || t.text == "-";
        if (t.kind == Kind::possessive) return false;
        if (t.kind == Kind::word) {
            if (commandLabelAt(term)) return false;
            static const std::set<std::string> enders = {"then", "else", "to", "and", "or", "is", "as", "of",
                                                         "in", "contains", "does", "times", "until", "while",
                                                         "with", "from", "by", "whose", "where", "end", "equals",
                                                         "starts", "begins", "ends", "comes"};
            return !enders.contains(t.lower);
        }
        return true;
    }

    // ----- primaries

    ScriptExpressionPointer primary() {
        // Every primary holds one level, so deep nesting through parentheses or lists is bounded
        // by the same limit.
        DepthGuard guard(*this);
        const ScriptToken& t = peek();
        switch (t.kind) {
        case Kind::integer: return literal(next().integer);
        case Kind::real: return literal(next().real);
        case Kind::text: return literal(next().text);
        case Kind::barWord: return nameReference();
        case Kind::symbol:
            if (t.text == "(") return parenthesised();
            if (t.text == "{") return listOrRecord();
            // "-" and "+" never reach here from unary(), so any other symbol, such as ")", fails
            // as a missing expression.
            fail("an expression");
        case Kind::word: return wordPrimary();
        default: fail("an expression");
        }
    }

    ScriptExpressionPointer parenthesised() {
        expectSymbol("(");
        // Line breaks are allowed right after "(" and right before ")", so a long expression can
        // be wrapped in parentheses.
        skipNewlines();
        auto inner = expression();
        skipNewlines();
        expectSymbol(")");
        return inner;
    }

    // A primary that starts with a word: a constant, a keyword of the
    // language, a term of the vocabulary or a name of the script.
    ScriptExpressionPointer wordPrimary() {
        if (auto constant = constantWord()) return constant;
        if (auto keyword = keywordReference()) return keyword;
        if (auto element = positionalElement()) return element;
        const std::string& w = peek().lower;
        // A type name is read as a class value only when no vocabulary term starts with it, so an
        // application's "text" term wins over the built-in type.
        if (typeNames.contains(w) && !termAt().term) {
            ++pos_;
            return literal(ClassValue{w});
        }
        // A word followed by "(" that is not a term skips the term lookup and reaches
        // nameReference as a handler call; a term followed by "(" is still read as a term.
        if (!peek(1).isSymbol("(") || termAt().term) {
            TermMatch match = termAt();
            if (match.term) {
                pos_ += match.words;
                if (match.term->kind == ScriptTerm::Kind::command) return command(*match.term);
                return termExpression(match, nullptr);
            }
        }
        // Reserved words that none of the cases above claimed, such as "then" in place of a value,
        // end in an error rather than becoming variables.
        if (reservedWords.contains(w)) fail("an expression");
        return nameReference();
    }

    // true, false, null, missing value
    ScriptExpressionPointer constantWord() {
        const std::string& w = peek().lower;
        // Compared in lower case, so "TRUE" and "True" are constants too.
        if (w == "true" || w == "false") return literal(next().lower == "true");
        if (w == "null") {
            ++pos_;
            return literal(NullValue{});
        }
        if (w == "missing" && peek(1).isWord("value")) {
            pos_ += 2;
            return literal(MissingValue{});
        }
        return nullptr;
    }

    // current application, a reference to, my, me, it, its, application
    ScriptExpressionPointer keywordReference() {
        const std::string& w = peek().lower;
        if (w == "current" && peek(1).isWord("application")) {
            pos_ += 2;
            return node(syntax::CurrentApplication{});
        }
        // "a reference to x" produces no node of its own; it returns the postfix expression after
        // it.
        if (w == "a" && peek(1).isWord("reference") && peek(2).isWord("to")) {
            pos_ += 3;
            return postfix();
        }
        if (w == "my") {
            ++pos_;
            return myReference();
        }
        if (w == "me") {
            ++pos_;
            return node(syntax::Me{});
        }
        if (w == "it") {
            ++pos_;
            return node(syntax::It{});
        }
        if (w == "its") {
            ++pos_;
            // "its name" reads like "it's name": the next name is taken with It as its owner.
            return afterPossessive(node(syntax::It{}));
        }
        if (w == "application") {
            TermMatch match = termAt();
            // "application" starts an application reference only when no longer vocabulary term
            // begins with it; if a two-word term starting with "application" matches, that term is
            // read instead.
            if (!match.term || match.words == 1) {
                ++pos_;
                return applicationReference();
            }
        }
        return nullptr;
    }

    // After “my”: a handler of the script or one of its properties.
    ScriptExpressionPointer myReference() {
        // "my foo(1)" is a handler call marked as addressed to the script itself; "my x" is a
        // script-scope variable.
        if ((at(Kind::word) || at(Kind::barWord)) && peek(1).isSymbol("(")) {
            int line = peek().line;
            std::string name = next().text;
            std::string key = lowercased(name);
            return node(syntax::HandlerCall{std::move(name), std::move(key), arguments(), true, line});
        }
        return variable(identifier("a property or handler name after “my”"), true);
    }

    // After “application”: [id] name-or-identifier.
    ScriptExpressionPointer applicationReference() {
        // With "id" the key is flagged as an identifier instead of a name; either way the key is a
        // keyPrimary, typically a text literal.
        bool byID = acceptWord("id");
        auto key = keyPrimary();
        if (!key) fail("an application name or identifier");
        return node(syntax::Application{key, byID});
    }

    // every X, end of L, beginning of L, first X, second X …
    ScriptExpressionPointer positionalElement() {
        const std::string& w = peek().lower;
        if (w == "every") {
            ++pos_;
            return ordinalElement(ElementForm::every, std::nullopt);
        }
        // "end of L" and "beginning of L" are elements of class "item" whose container is the
        // postfix after "of".
        if ((w == "end" || w == "beginning") && peek(1).isWord("of")) {
            ElementForm form = w == "end" ? ElementForm::end : ElementForm::beginning;
            pos_ += 2;
            return node(syntax::Element{.className = "item", .form = form, .container = postfix()});
        }
        // Ordinals count only when a term starts at the next word, so "first" used as a variable,
        // or followed by "(", falls through to a name.
        if (auto ordinal = ordinals.find(w); ordinal != ordinals.end() && termAt(1).term) {
            ++pos_;
            return ordinalElement(ordinal->second, std::nullopt);
        }
        if (auto numbered = numberedOrdinals.find(w); numbered != numberedOrdinals.end() && termAt(1).term) {
            ++pos_;
            return ordinalElement(ElementForm::index, numbered->second);
        }
        return nullptr;
    }

    // A name of the script: a variable, a handler call, or a record label
    // (or a name the Foundation bridge knows) followed by “of”.
    ScriptExpressionPointer nameReference() {
        int line = peek().line;
        std::string name = next().text;
        // "foo(1, 2)" is a handler call, "foo of x" a Label looked up on x, and a bare "foo" a
        // local variable; bar words take the same route.
        if (atSymbol("(")) {
            std::string key = lowercased(name);
            return node(syntax::HandlerCall{std::move(name), std::move(key), arguments(), false, line});
        }
        if (acceptWord("of")) return node(syntax::Label{std::move(name), postfix()});
        return variable(std::move(name), false);
    }

    ScriptExpressionPointer listOrRecord() {
        expectSymbol("{");
        skipNewlines();
        // "{}" holds no word before a colon, so it becomes an empty list.
        if (!recordFollows()) {
            syntax::ListConstructor list;
            if (acceptSymbol("}")) return node(std::move(list));
            do {
                // Line breaks are allowed around each item and before the closing brace.
                skipNewlines();
                list.items.push_back(expression());
                skipNewlines();
            } while (acceptSymbol(","));
            expectSymbol("}");
            return node(std::move(list));
        }
        syntax::RecordConstructor record;
        do {
            skipNewlines();
            std::string label = recordLabel();
            record.fields.push_back({std::move(label), expression()});
            skipNewlines();
        } while (acceptSymbol(","));
        expectSymbol("}");
        return node(std::move(record));
    }
    // Words and a colon: the braces hold a record.
    bool recordFollows() const {
        std::size_t i = 0;
        while (peek(i).kind == Kind::word || peek(i).kind == Kind::barWord) ++i;
        return i > 0 && peek(i).isSymbol(":");
    }
    // One word as written, or several that name a term of the vocabulary.
    std::string recordLabel() {
        std::vector<const ScriptToken*> words;
        while (at(Kind::word) || at(Kind::barWord)) words.push_back(&next());
        if (words.empty()) fail("a record label");
        expectSymbol(":");
        // A single word keeps the spelling as written. Several words are lower-cased and joined
        // with spaces and must name a term in some terminology on the stack; otherwise the error
        // reports the missing “:”, since the words can then only be read as a value.
        if (words.size() == 1) return words[0]->text;
        std::string label;
        for (const auto* word : words) label += (label.empty() ? "" : " ") + word->lower;
        bool known = false;
        for (const auto* terms : vocabulary_) known = known || terms->find(label);
        if (!known) fail("“:”");
        return label;
    }

    // ----- handlers and blocks

    ScriptHandlerDefinition handler() {
        // The token skipped is the "on" or "to" already checked by program().
        ++pos_;  // on / to
        ScriptHandlerDefinition handler;
        handler.line = peek().line;
        if (at(Kind::word) || at(Kind::barWord)) handler.name = next().text;
        else fail("a handler name");
        if (acceptSymbol("(")) {
            if (!acceptSymbol(")")) {
                handler.parameters = variableNames("a parameter name");
                expectSymbol(")");
            }
        }
        endOfStatement();
        // The body is parsed with only the base terminology, and the stack is put back afterwards
        // so program() continues with the vocabulary it had.
        auto saved = vocabulary_;
        vocabulary_ = {&ScriptTerminology::base()};
        handler.body = block();
        vocabulary_ = saved;
        expectWord("end");
        if (at(Kind::word) || at(Kind::barWord)) {
            // "end" may be followed by the handler's name, compared case-insensitively; "on Foo"
            // may end with "end foo".
            if (lowercased(peek().text) != lowercased(handler.name)) fail("“end” or “end " + handler.name + "”");
            ++pos_;
        }
        return handler;
    }

    // a, b, c: in lower case.
    std::vector<std::string> variableNames(const char* what) {
        std::vector<std::string> names;
        do {
            // Names are stored lower case to match the keys made by variable().
            names.push_back(lowercased(identifier(what)));
        } while (acceptSymbol(","));
        return names;
    }

    bool blockEnds() const {
        // These stop a block without consuming anything, leaving its owner to read "end", "else"
        // or "on error"; reaching the end of the tokens stops one as well, and the owner's "end"
        // check then fails.
        return atWord("end") || atWord("else") || (atWord("on") && peek(1).isWord("error")) || at(Kind::end);
    }

    ScriptBlock block() {
        ScriptBlock statements;
        skipNewlines();
        while (!blockEnds()) {
            statements.push_back(statement());
            endOfStatement();
            skipNewlines();
        }
        return statements;
    }

    void endBlock(const char* keyword) {
        expectWord("end");
        // The keyword after "end" is optional, so a plain "end" closes any block; a wrong word
        // after it is left in place, and the following endOfStatement check fails on it.
        acceptWord(keyword);
    }

    // ----- statements

    ScriptStatementPointer statement() {
        // Every statement holds one level, so nested blocks count toward the same depth limit as
        // expressions.
        DepthGuard guard(*this);
        const ScriptToken& t = peek();
        if (t.kind == Kind::word) {
            const std::string& w = t.lower;
            if (w == "set") return setStatement();
            if (w == "copy") return copyStatement();
            if (w == "return") return returnStatement();
            if (w == "if") return ifStatement();
            if (w == "repeat") return repeatStatement();
            if (w == "exit") {
                ++pos_;
                acceptWord("repeat");
                return statementNode(syntax::ExitRepeat{});
            }
            if (w == "try") return tryStatement();
            if (w == "error") return errorStatement();
            if (w == "tell") return tellStatement();
            if (w == "global" || w == "local") {
                ++pos_;
                return statementNode(syntax::Declare{variableNames("a variable name"), w == "local"});
            }
            // "log x" drops "log" and runs x as an expression statement. The unsupported words are
            // checked only here, after the keywords above, so a top-level "property", which
            // program() handles first, never reaches this check.
            if (w == "log") ++pos_;
            else if (unsupportedStatementWords.contains(w)) unsupported(t);
        }
        return statementNode(syntax::ExpressionStatement{expression()});
    }

    ScriptStatementPointer setStatement() {
        ++pos_;
        // "set {a, b} to {1, 2}" assigns by pattern to a list of plain variable names.
        if (acceptSymbol("{")) {
            auto variables = variableNames("a variable name");
            expectSymbol("}");
            expectWord("to");
            return statementNode(syntax::SetPattern{std::move(variables), expression()});
        }
        auto target = assignable();
        expectWord("to");
        // The target is parsed before "to" and the value after it.
        return statementNode(syntax::Set{target, expression()});
    }

    ScriptStatementPointer copyStatement() {
        ++pos_;
        // "copy" reverses the order: the value comes first and the target follows "to", but the
        // Set node stores them the same way as "set".
        auto value = expression();
        expectWord("to");
        return statementNode(syntax::Set{assignable(), value});
    }

    ScriptExpressionPointer assignable() {
        // The target is a postfix, so it stops before "to" and cannot be a binary expression.
        auto target = postfix();
        const auto& n = target->node;
        if (std::holds_alternative<syntax::Variable>(n) || std::holds_alternative<syntax::Property>(n) ||
            std::holds_alternative<syntax::Label>(n))
            return target;
        if (const auto* element = std::get_if<syntax::Element>(&n)) {
            switch (element->form) {
            case ElementForm::end:
            case ElementForm::beginning:
            case ElementForm::index:
            case ElementForm::indexOrName:
            case ElementForm::first:
            // Only forms that point to one place are assignable; "every", "id", "named", "middle"
            // and "some" elements fall through to the error.
            case ElementForm::last: return target;
            default: break;
            }
        }
        fail("a variable, property or item to set");
    }

    ScriptStatementPointer returnStatement() {
        ++pos_;
        ScriptExpressionPointer value;
        // The value is optional and not read at "else", so a one-line "if c then return else …"
        // leaves "else" for the if.
        if (!at(Kind::newline) && !at(Kind::end) && !atWord("else")) value = expression();
        return statementNode(syntax::Return{value});
    }

    ScriptStatementPointer ifStatement() {
        ++pos_;
        syntax::If conditional;
        auto condition = expression();
        // "then" is optional in both forms.
        acceptWord("then");
        // Anything left on the same line makes this a one-line if, which has no "end if": "if x
        // then return 1 else return 2".
        if (!at(Kind::newline)) {
            // One line: if c then statement [else statement]
            conditional.branches.push_back({condition, {statement()}});
            if (acceptWord("else")) conditional.otherwise = {statement()};
            return statementNode(std::move(conditional));
        }
        conditional.branches.push_back({condition, block()});
        for (;;) {
            // "else if" adds a branch and loops; a plain "else" takes the final block and ends the
            // chain, and "end [if]" must come next.
            if (atWord("else") && peek(1).isWord("if")) {
                pos_ += 2;
                auto next = expression();
                acceptWord("then");
                endOfStatement();
                conditional.branches.push_back({next, block()});
                continue;
            }
            if (acceptWord("else")) {
                endOfStatement();
                conditional.otherwise = block();
            }
            break;
        }
        endBlock("if");
        return statementNode(std::move(conditional));
    }

    ScriptStatementPointer repeatStatement() {
        ++pos_;
        // "repeat" alone on its line loops until an exit; the other forms are told apart by their
        // second word, and anything else is a count followed by "times".
        if (at(Kind::newline)) return loop(syntax::RepeatForever{});
        if (acceptWord("while")) return loop(syntax::RepeatWhile{expression(), {}});
        if (acceptWord("until")) return loop(syntax::RepeatUntil{expression(), {}});
        if (acceptWord("with")) {
            std::string variable = lowercased(identifier("a loop variable"));
            // "repeat with x in L" iterates a list; otherwise "from … to … [by …]" is required,
            // with the step left empty when "by" is absent.
            if (acceptWord("in")) return loop(syntax::RepeatIn{variable, expression(), {}});
            expectWord("from");
            syntax::RepeatFromTo fromTo{.variable = variable, .from = expression()};
            expectWord("to");
            fromTo.to = expression();
            if (acceptWord("by")) fromTo.step = expression();
            return loop(std::move(fromTo));
        }
        auto count = expression();
        expectWord("times");
        return loop(syntax::RepeatTimes{count, {}});
    }
    // The rest of a repeat statement once its first line is read: the end of
    // that line, the body and “end repeat”.
    template <class Loop>
    ScriptStatementPointer loop(Loop repeat) {
        // Every loop form needs its header to end the line, so a one-line repeat is not accepted.
        endOfStatement();
        repeat.body = block();
        endBlock("repeat");
        return statementNode(std::move(repeat));
    }

    ScriptStatementPointer tryStatement() {
        ++pos_;
        syntax::Try attempt;
        endOfStatement();
        attempt.body = block();
        // Both parts after "on error" are optional: "on error msg number n", "on error number n"
        // and a bare "on error" all work. Without "on error" the try just runs its body.
        if (atWord("on") && peek(1).isWord("error")) {
            pos_ += 2;
            if (!at(Kind::newline) && !atWord("number")) attempt.messageVariable = lowercased(identifier("a variable name"));
            if (acceptWord("number")) attempt.numberVariable = lowercased(identifier("a variable name"));
            endOfStatement();
            attempt.onError = block();
        }
        endBlock("try");
        return statementNode(std::move(attempt));
    }

    ScriptStatementPointer errorStatement() {
        ++pos_;
        syntax::Raise raise;
        // "error" alone raises with neither message nor number; "error number 5" skips the
        // message.
        if (!at(Kind::newline) && !at(Kind::end) && !atWord("number")) raise.message = expression();
        if (acceptWord("number")) raise.number = expression();
        return statementNode(std::move(raise));
    }

    ScriptStatementPointer tellStatement() {
        ++pos_;
        syntax::Tell tell{expression(), {}};
        // The target is parsed before its terminology is pushed, so only the body sees the
        // application's terms.
        const ScriptTerminology* terms = terminologyOf(*tell.target);
        if (terms) vocabulary_.push_back(terms);
        if (acceptWord("to")) {
            // "tell x to statement" takes exactly one statement and has no "end tell".
            tell.body = {statement()};
        } else {
            endOfStatement();
            tell.body = block();
            endBlock("tell");
        }
        // The pop matches the push, so the terminology leaves the stack when the tell ends and
        // nested tells stack up in between.
        if (terms) vocabulary_.pop_back();
        return statementNode(std::move(tell));
    }
    // The dictionary a tell block brings: that of an application named by a
    // literal text.
    const ScriptTerminology* terminologyOf(const ScriptExpression& target) const {
        const auto* application = std::get_if<syntax::Application>(&target.node);
        // Only an application named by literal text yields terminology; a name held in a variable,
        // or an empty lookup, adds none, so the body is parsed with the outer terms alone.
        if (!application || !lookup_) return nullptr;
        const auto* name = std::get_if<syntax::Literal>(&application->nameOrIdentifier->node);
        if (!name || !name->value.isText()) return nullptr;
        return lookup_(name->value.text(), application->byID);
    }
};

} // namespace

ScriptProgram parseScript(const std::string& source, const ScriptTerminologyLookup& terminologies) {
    // Tokenizing finishes before parsing starts, so lexical errors are reported before any syntax
    // error.
    Parser parser(tokenizeScript(source), terminologies);
    return parser.program();
}

} // namespace navorel
