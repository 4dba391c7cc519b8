#include "ScriptInterpreter/ScriptParser.h"

#include "ScriptInterpreter/ScriptError.h"
#include "ScriptInterpreter/ScriptLexer.h"

#include <set>

namespace navorel {

namespace {

using Kind = ScriptToken::Kind;
using E = ScriptExpression;
using S = ScriptStatement;

const std::set<std::string> typeNames = {"text", "string", "list", "record", "integer", "real", "number", "boolean",
                                         "class", "unicode text"};
const std::map<std::string, ElementForm> ordinals = {
    {"first", ElementForm::first}, {"front", ElementForm::first}, {"last", ElementForm::last},
    {"back", ElementForm::last},   {"middle", ElementForm::middle}, {"some", ElementForm::some}};
const std::map<std::string, std::int64_t> numberedOrdinals = {
    {"second", 2}, {"third", 3}, {"fourth", 4}, {"fifth", 5}, {"sixth", 6}, {"seventh", 7}, {"eighth", 8},
    {"ninth", 9},  {"tenth", 10}};
// Words that end an expression or belong to a statement's own syntax.
const std::set<std::string> reservedWords = {
    "to",   "then", "else", "end",   "of",    "in",   "and",    "or",     "is",   "as",      "times", "until",
    "while", "with", "from", "by",   "whose", "where", "contains", "does", "given", "on",    "if",    "repeat",
    "tell", "try",  "return", "set", "error", "exit", "not",   "my",   "me",     "it",     "its",  "every",
    "true", "false", "null", "whose", "named", "equals", "starts", "begins", "ends", "comes", "isn't", "doesn't"};

// Statements of the language that this interpreter does not run.
const std::set<std::string> unsupportedStatementWords = {"considering", "ignoring", "using", "with", "script",
                                                         "property", "continue"};

class Parser {
public:
    Parser(std::vector<ScriptToken> tokens, const ScriptTerminologyLookup& lookup)
        : tokens_(std::move(tokens)), lookup_(lookup) {
        vocabulary_.push_back(&ScriptTerminology::base());
    }

    ScriptProgram program() {
        ScriptProgram program;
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
                if (peek().isWord("a") && peek(1).isWord("reference") && peek(2).isWord("to")) pos_ += 3;
                property.initial = expression();
                program.properties.push_back(std::move(property));
            } else if (t.isWord("on") || t.isWord("to")) {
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
    const ScriptTerminologyLookup& lookup_;
    std::size_t pos_ = 0;
    std::vector<const ScriptTerminology*> vocabulary_;
    int depth_ = 0;

    // ----- tokens

    const ScriptToken& peek(std::size_t ahead = 0) const {
        std::size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
        return tokens_[i];
    }
    bool at(Kind kind) const { return peek().kind == kind; }
    bool atWord(const char* w) const { return peek().isWord(w); }
    bool atSymbol(const char* s) const { return peek().isSymbol(s); }
    const ScriptToken& next() {
        const ScriptToken& t = peek();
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
        if (at(Kind::barWord)) return next().text;
        if (at(Kind::word) && !reservedWords.contains(peek().lower)) return next().text;
        fail(what);
    }

    // ----- vocabulary

    struct TermMatch {
        const ScriptTerm* term = nullptr;
        bool plural = false;
        std::size_t words = 0;
    };
    TermMatch termAt(std::size_t offset = 0) const {
        std::vector<std::string> words;
        for (std::size_t i = offset; i < offset + 5; ++i) {
            const ScriptToken& t = peek(i);
            if (t.kind != Kind::word) break;
            words.push_back(t.lower);
        }
        TermMatch best;
        if (words.empty()) return best;
        for (const ScriptTerminology* terms : vocabulary_) {
            auto match = terms->longestMatch(words);
            if (match.term && match.wordCount > best.words) best = {match.term, match.plural, match.wordCount};
        }
        return best;
    }
    bool isCommandLabel(const ScriptTerm& command) const {
        for (const auto& label : command.parameterLabels)
            if (labelAt(label)) return true;
        return false;
    }
    bool labelAt(const std::string& label) const {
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
        for (char c : label) count += c == ' ';
        return count;
    }

    // ----- expressions

    std::shared_ptr<E> make(E::Kind kind) const {
        auto e = std::make_shared<E>();
        e->kind = kind;
        e->line = peek().line;
        return e;
    }
    ScriptExpressionPointer binary(std::string op, ScriptExpressionPointer a, ScriptExpressionPointer b) {
        auto e = make(E::Kind::binary);
        e->name = std::move(op);
        e->operands = {std::move(a), std::move(b)};
        return e;
    }

    // The tree's depth is what evaluating it and freeing it recurse through,
    // so every level counts: nested parts and each link of an operator or
    // possessive chain alike (`1 & 1 & 1` is as deep as `((1 & 1) & 1)`).
    static constexpr int maximumDepth = 200;
    struct DepthGuard {
        Parser& parser;
        explicit DepthGuard(Parser& p) : parser(p) {
            if (++parser.depth_ > maximumDepth) parser.fail("a shallower expression");
        }
        ~DepthGuard() { --parser.depth_; }
    };
    // One level per link of a chain, held until the chain ends.
    struct ChainGuard {
        Parser& parser;
        int links = 0;
        explicit ChainGuard(Parser& p) : parser(p) {}
        ~ChainGuard() { parser.depth_ -= links; }
        void link() {
            ++links;
            if (++parser.depth_ > maximumDepth) parser.fail("a shallower expression");
        }
    };

    ScriptExpressionPointer expression() { return orExpression(); }

    ScriptExpressionPointer orExpression() {
        auto left = andExpression();
        ChainGuard chain(*this);
        while (acceptWord("or")) {
            chain.link();
            left = binary("or", left, andExpression());
        }
        return left;
    }
    ScriptExpressionPointer andExpression() {
        auto left = notExpression();
        ChainGuard chain(*this);
        while (acceptWord("and")) {
            chain.link();
            left = binary("and", left, notExpression());
        }
        return left;
    }
    ScriptExpressionPointer notExpression() {
        if (atWord("not")) {
            DepthGuard guard(*this);
            ++pos_;
            auto e = make(E::Kind::unary);
            e->name = "not";
            e->operands = {notExpression()};
            return e;
        }
        return comparison();
    }

    // Reads a comparison operator, answering its canonical name or "".
    std::string comparisonOperator() {
        const ScriptToken& t = peek();
        if (t.kind == Kind::symbol) {
            static const std::set<std::string> symbols = {"=", "≠", "<", ">", "≤", "≥"};
            if (symbols.contains(t.text)) {
                ++pos_;
                return t.text == "=" ? "is" : (t.text == "≠" ? "is not" : t.text);
            }
            return "";
        }
        if (t.kind != Kind::word) return "";
        auto words = [&](std::initializer_list<const char*> ws) {
            std::size_t i = 0;
            for (const char* w : ws)
                if (!peek(i++).isWord(w)) return false;
            pos_ += ws.size();
            return true;
        };
        if (words({"is", "not", "equal", "to"})) return "is not";
        if (words({"is", "not", "in"})) return "is not in";
        if (words({"is", "not", "contained", "by"})) return "is not in";
        if (words({"is", "not"})) return "is not";
        if (words({"is", "equal", "to"})) return "is";
        if (words({"is", "in"})) return "is in";
        if (words({"is", "contained", "by"})) return "is in";
        if (words({"is", "greater", "than", "or", "equal", "to"})) return "≥";
        if (words({"is", "less", "than", "or", "equal", "to"})) return "≤";
        if (words({"is", "greater", "than"})) return ">";
        if (words({"is", "less", "than"})) return "<";
        if (words({"greater", "than", "or", "equal", "to"})) return "≥";
        if (words({"less", "than", "or", "equal", "to"})) return "≤";
        if (words({"greater", "than"})) return ">";
        if (words({"less", "than"})) return "<";
        if (words({"comes", "before"})) return "<";
        if (words({"comes", "after"})) return ">";
        if (words({"isn't", "equal", "to"}) || words({"isn't"})) return "is not";
        if (words({"is"})) return "is";
        if (words({"equals"})) return "is";
        if (words({"does", "not", "contain"})) return "does not contain";
        if (words({"doesn't", "contain"})) return "does not contain";
        if (words({"contains"})) return "contains";
        if (words({"starts", "with"}) || words({"begins", "with"})) return "starts with";
        if (words({"ends", "with"})) return "ends with";
        return "";
    }
    ScriptExpressionPointer comparison() {
        auto left = coercion();
        ChainGuard chain(*this);
        for (;;) {
            std::string op = comparisonOperator();
            if (op.empty()) return left;
            chain.link();
            left = binary(op, left, coercion());
        }
    }
    ScriptExpressionPointer coercion() {
        auto left = concatenation();
        ChainGuard chain(*this);
        while (acceptWord("as")) {
            chain.link();
            auto e = make(E::Kind::coerce);
            e->name = typeName();
            e->operands = {left};
            left = e;
        }
        return left;
    }
    std::string typeName() {
        if (at(Kind::chevron)) {
            std::string type = next().lower;
            if (type == "class utf8" || type == "class utf8 ") return "utf8";
            fail("a type this interpreter knows");
        }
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
            left = binary("&", left, additive());
        }
        return left;
    }
    ScriptExpressionPointer additive() {
        auto left = multiplicative();
        ChainGuard chain(*this);
        for (;;) {
            if (atSymbol("+") || atSymbol("-")) chain.link();
            if (acceptSymbol("+")) left = binary("+", left, multiplicative());
            else if (acceptSymbol("-")) left = binary("-", left, multiplicative());
            else return left;
        }
    }
    ScriptExpressionPointer multiplicative() {
        auto left = unary();
        ChainGuard chain(*this);
        for (;;) {
            if (atSymbol("*") || atSymbol("/") || atWord("div") || atWord("mod")) chain.link();
            if (acceptSymbol("*")) left = binary("*", left, unary());
            else if (acceptSymbol("/")) left = binary("/", left, unary());
            else if (acceptWord("div")) left = binary("div", left, unary());
            else if (acceptWord("mod")) left = binary("mod", left, unary());
            else return left;
        }
    }
    ScriptExpressionPointer unary() {
        DepthGuard guard(*this);
        if (acceptSymbol("-")) {
            auto e = make(E::Kind::unary);
            e->name = "-";
            e->operands = {unary()};
            return e;
        }
        if (acceptSymbol("+")) return unary();
        auto base = postfix();
        if (acceptSymbol("^")) return binary("^", base, unary());
        return base;
    }

    // A primary followed by possessives: X's Y's Z.
    ScriptExpressionPointer postfix() {
        auto left = primary();
        ChainGuard chain(*this);
        while (at(Kind::possessive)) {
            chain.link();
            ++pos_;
            left = afterPossessive(left);
        }
        return left;
    }

    ScriptExpressionPointer afterPossessive(ScriptExpressionPointer owner) {
        const ScriptToken& t = peek();
        bool nameToken = t.kind == Kind::word || t.kind == Kind::barWord;
        if (nameToken && peek(1).isSymbol(":")) return bridgeCall(owner);
        if (nameToken && peek(1).isSymbol("(")) {
            auto e = make(E::Kind::bridgeCall);
            e->name = next().text;
            e->container = owner;
            e->operands = arguments();
            return e;
        }
        if (t.kind == Kind::word) {
            TermMatch match = termAt();
            if (match.term && match.term->kind != ScriptTerm::Kind::command) {
                pos_ += match.words;
                return termExpression(match, owner);
            }
        }
        if (nameToken) {
            auto e = make(E::Kind::label);
            e->name = next().text;
            e->key = lowercased(e->name);
            e->container = owner;
            return e;
        }
        fail("a property or handler name after “'s”");
    }

    ScriptExpressionPointer bridgeCall(ScriptExpressionPointer owner) {
        auto e = make(E::Kind::bridgeCall);
        e->container = owner;
        while ((at(Kind::word) || at(Kind::barWord)) && peek(1).isSymbol(":")) {
            e->name += next().text + ":";
            ++pos_;
            e->operands.push_back(expression());
        }
        return e;
    }

    std::vector<ScriptExpressionPointer> arguments() {
        expectSymbol("(");
        std::vector<ScriptExpressionPointer> args;
        if (acceptSymbol(")")) return args;
        do {
            args.push_back(expression());
        } while (acceptSymbol(","));
        expectSymbol(")");
        return args;
    }

    // The container after “of” / “in” of a term, if there is one.
    ScriptExpressionPointer optionalContainer(bool allowIn) {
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
        if (t.kind == Kind::integer || t.kind == Kind::real || t.kind == Kind::text) return primary();
        if (t.isSymbol("(")) return primary();
        if (t.isSymbol("-") && (peek(1).kind == Kind::integer || peek(1).kind == Kind::real)) {
            ++pos_;
            auto e = make(E::Kind::unary);
            e->name = "-";
            e->operands = {primary()};
            return e;
        }
        if (t.isWord("my")) {
            ++pos_;
            auto e = make(E::Kind::variable);
            e->name = identifier("a property name");
            e->key = lowercased(e->name);
            e->scriptScope = true;
            return e;
        }
        if ((t.kind == Kind::word && !reservedWords.contains(t.lower) && !termAt().term) || t.kind == Kind::barWord) {
            auto e = make(E::Kind::variable);
            e->name = next().text;
            e->key = lowercased(e->name);
            return e;
        }
        return nullptr;
    }

    ScriptExpressionPointer whoseClause() {
        if (acceptWord("whose") || acceptWord("where")) return expression();
        return nullptr;
    }

    // After a class, property or plural term has been read.
    ScriptExpressionPointer termExpression(const TermMatch& match, ScriptExpressionPointer owner) {
        const ScriptTerm& term = *match.term;
        if (term.kind == ScriptTerm::Kind::property) {
            auto e = make(E::Kind::property);
            e->name = term.name;
            e->container = owner ? owner : optionalContainer(false);
            return e;
        }
        auto e = make(E::Kind::element);
        e->name = term.name;
        if (match.plural) {
            e->form = ElementForm::every;
        } else if (acceptWord("id")) {
            e->form = ElementForm::id;
            e->elementKey = keyPrimary();
            if (!e->elementKey) fail("an identifier");
        } else if (acceptWord("index")) {
            e->form = ElementForm::index;
            e->elementKey = keyPrimary();
            if (!e->elementKey) fail("an index");
        } else if (acceptWord("named")) {
            e->form = ElementForm::name;
            e->elementKey = keyPrimary();
            if (!e->elementKey) fail("a name");
        } else if (auto key = keyPrimary()) {
            e->form = ElementForm::indexOrName;
            e->elementKey = key;
        } else {
            // A bare class name: `make tab`, `class of x is window`.
            auto literal = make(E::Kind::literal);
            literal->value = ClassValue{term.name};
            return literal;
        }
        e->container = owner ? owner : optionalContainer(true);
        if (e->form == ElementForm::every) e->test = whoseClause();
        return e;
    }

    // every X, first X, last X … with their container and whose clause.
    ScriptExpressionPointer ordinalElement(ElementForm form, std::optional<std::int64_t> index) {
        TermMatch match = termAt();
        std::shared_ptr<E> e;
        if (match.term && match.term->kind == ScriptTerm::Kind::className) {
            pos_ += match.words;
            e = make(E::Kind::element);
            e->name = match.term->name;
        } else {
            fail("a class name");
        }
        e->form = form;
        if (index) {
            auto literal = make(E::Kind::literal);
            literal->value = *index;
            e->elementKey = literal;
        }
        e->container = optionalContainer(true);
        e->test = whoseClause();
        if (e->test && !e->container) e->container = optionalContainer(true);
        return e;
    }

    ScriptExpressionPointer command(const ScriptTerm& term) {
        auto e = make(E::Kind::command);
        e->name = term.name;
        if (term.name == "make") {
            acceptWord("new");
            TermMatch match = termAt();
            if (!match.term || match.term->kind != ScriptTerm::Kind::className) fail("a class name");
            pos_ += match.words;
            auto literal = make(E::Kind::literal);
            literal->value = ClassValue{match.term->name};
            e->operands = {literal};
            e->hasDirect = true;
        } else {
            if (term.name == "count") acceptWord("of");
            if (term.name == "count" && atWord("every")) {
                e->operands = {unary()};
                e->hasDirect = true;
            } else if (startsDirectParameter(term)) {
                e->operands = {unary()};
                e->hasDirect = true;
            }
        }
        for (;;) {
            bool found = false;
            for (const auto& label : term.parameterLabels) {
                if (labelAt(label)) {
                    pos_ += labelWords(label);
                    e->labels.push_back(label);
                    if (label == "as") {
                        auto literal = make(E::Kind::literal);
                        literal->value = ClassValue{typeName()};
                        e->namedValues.push_back(literal);
                    } else {
                        e->namedValues.push_back(unary());
                    }
                    found = true;
                    break;
                }
            }
            if (!found) break;
        }
        return e;
    }
    bool startsDirectParameter(const ScriptTerm& term) const {
        const ScriptToken& t = peek();
        if (t.kind == Kind::newline || t.kind == Kind::end) return false;
        if (t.kind == Kind::symbol) return t.text == "(" || t.text == "{" || t.text == "-";
        if (t.kind == Kind::possessive) return false;
        if (t.kind == Kind::word) {
            if (isCommandLabel(term)) return false;
            static const std::set<std::string> enders = {"then", "else", "to", "and", "or", "is", "as", "of",
                                                         "in", "contains", "does", "times", "until", "while",
                                                         "with", "from", "by", "whose", "where", "end", "equals",
                                                         "starts", "begins", "ends", "comes"};
            return !enders.contains(t.lower);
        }
        return true;
    }

    ScriptExpressionPointer primary() {
        DepthGuard guard(*this);
        const ScriptToken& t = peek();
        switch (t.kind) {
        case Kind::integer: {
            auto e = make(E::Kind::literal);
            e->value = next().integer;
            return e;
        }
        case Kind::real: {
            auto e = make(E::Kind::literal);
            e->value = next().real;
            return e;
        }
        case Kind::text: {
            auto e = make(E::Kind::literal);
            e->value = next().text;
            return e;
        }
        case Kind::barWord: {
            auto e = make(E::Kind::variable);
            e->name = next().text;
            e->key = lowercased(e->name);
            if (atSymbol("(")) {
                e->kind = E::Kind::handlerCall;
                e->operands = arguments();
            } else if (atWord("of")) {
                e->kind = E::Kind::label;
                ++pos_;
                e->container = postfix();
            }
            return e;
        }
        case Kind::symbol:
            if (t.text == "(") {
                ++pos_;
                skipNewlines();
                auto inner = expression();
                skipNewlines();
                expectSymbol(")");
                return inner;
            }
            if (t.text == "{") return listOrRecord();
            fail("an expression");
        case Kind::word: break;
        default: fail("an expression");
        }

        const std::string& w = t.lower;
        if (w == "true" || w == "false") {
            auto e = make(E::Kind::literal);
            e->value = next().lower == "true";
            return e;
        }
        if (w == "null") {
            ++pos_;
            auto e = make(E::Kind::literal);
            e->value = NullValue{};
            return e;
        }
        if (w == "missing" && peek(1).isWord("value")) {
            pos_ += 2;
            auto e = make(E::Kind::literal);
            e->value = MissingValue{};
            return e;
        }
        if (w == "current" && peek(1).isWord("application")) {
            pos_ += 2;
            return make(E::Kind::currentApplication);
        }
        if (w == "a" && peek(1).isWord("reference") && peek(2).isWord("to")) {
            pos_ += 3;
            return postfix();
        }
        if (w == "my") {
            ++pos_;
            if ((at(Kind::word) || at(Kind::barWord)) && peek(1).isSymbol("(")) {
                auto e = make(E::Kind::handlerCall);
                e->name = next().text;
                e->key = lowercased(e->name);
                e->viaMy = true;
                e->operands = arguments();
                return e;
            }
            auto e = make(E::Kind::variable);
            e->name = identifier("a property or handler name after “my”");
            e->key = lowercased(e->name);
            e->scriptScope = true;
            return e;
        }
        if (w == "me") {
            ++pos_;
            return make(E::Kind::me);
        }
        if (w == "it") {
            ++pos_;
            return make(E::Kind::it);
        }
        if (w == "its") {
            ++pos_;
            auto owner = make(E::Kind::it);
            return afterPossessive(owner);
        }
        if (w == "application") {
            TermMatch match = termAt();
            if (!match.term || match.words == 1) {
                ++pos_;
                auto e = make(E::Kind::application);
                e->byID = acceptWord("id");
                auto key = keyPrimary();
                if (!key) fail("an application name or identifier");
                e->operands = {key};
                return e;
            }
        }
        if (w == "every") {
            ++pos_;
            return ordinalElement(ElementForm::every, std::nullopt);
        }
        if ((w == "end" || w == "beginning") && peek(1).isWord("of")) {
            pos_ += 2;
            auto e = make(E::Kind::element);
            e->name = "item";
            e->form = w == "end" ? ElementForm::end : ElementForm::beginning;
            e->container = postfix();
            return e;
        }
        if (auto ordinal = ordinals.find(w); ordinal != ordinals.end() && termAt(1).term) {
            ++pos_;
            return ordinalElement(ordinal->second, std::nullopt);
        }
        if (auto numbered = numberedOrdinals.find(w); numbered != numberedOrdinals.end() && termAt(1).term) {
            ++pos_;
            return ordinalElement(ElementForm::index, numbered->second);
        }
        if (typeNames.contains(w) && !termAt().term) {
            ++pos_;
            auto e = make(E::Kind::literal);
            e->value = ClassValue{w};
            return e;
        }
        if (!peek(1).isSymbol("(") || termAt().term) {
            TermMatch match = termAt();
            if (match.term) {
                pos_ += match.words;
                if (match.term->kind == ScriptTerm::Kind::command) return command(*match.term);
                return termExpression(match, nullptr);
            }
        }
        if (reservedWords.contains(w)) fail("an expression");
        auto e = make(E::Kind::variable);
        e->name = next().text;
        e->key = lowercased(e->name);
        if (atSymbol("(")) {
            e->kind = E::Kind::handlerCall;
            e->operands = arguments();
        } else if (atWord("of")) {
            // A record label (or a name the Foundation bridge knows).
            ++pos_;
            e->kind = E::Kind::label;
            e->container = postfix();
        }
        return e;
    }

    ScriptExpressionPointer listOrRecord() {
        expectSymbol("{");
        skipNewlines();
        bool isRecord = false;
        {
            std::size_t i = 0;
            while (peek(i).kind == Kind::word || peek(i).kind == Kind::barWord) ++i;
            isRecord = i > 0 && peek(i).isSymbol(":");
        }
        auto e = make(isRecord ? E::Kind::record : E::Kind::list);
        if (acceptSymbol("}")) return e;
        do {
            skipNewlines();
            if (isRecord) {
                std::vector<const ScriptToken*> words;
                while (at(Kind::word) || at(Kind::barWord)) words.push_back(&next());
                if (words.empty()) fail("a record label");
                expectSymbol(":");
                std::string label;
                if (words.size() == 1) {
                    label = words[0]->text;
                } else {
                    for (const auto* word : words) label += (label.empty() ? "" : " ") + word->lower;
                    bool known = false;
                    for (const auto* terms : vocabulary_) known = known || terms->find(label);
                    if (!known) fail("“:”");
                }
                e->labels.push_back(label);
            }
            e->operands.push_back(expression());
            skipNewlines();
        } while (acceptSymbol(","));
        expectSymbol("}");
        return e;
    }

    // ----- statements

    ScriptHandlerDefinition handler() {
        ++pos_;  // on / to
        ScriptHandlerDefinition handler;
        handler.line = peek().line;
        if (at(Kind::word) || at(Kind::barWord)) handler.name = next().text;
        else fail("a handler name");
        if (acceptSymbol("(")) {
            if (!acceptSymbol(")")) {
                do {
                    handler.parameters.push_back(lowercased(identifier("a parameter name")));
                } while (acceptSymbol(","));
                expectSymbol(")");
            }
        }
        endOfStatement();
        auto saved = vocabulary_;
        vocabulary_ = {&ScriptTerminology::base()};
        handler.body = block();
        vocabulary_ = saved;
        expectWord("end");
        if (at(Kind::word) || at(Kind::barWord)) {
            if (lowercased(peek().text) != lowercased(handler.name)) fail("“end” or “end " + handler.name + "”");
            ++pos_;
        }
        return handler;
    }

    bool blockEnds() const {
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
        acceptWord(keyword);
    }

    std::shared_ptr<S> makeStatement(S::Kind kind) const {
        auto s = std::make_shared<S>();
        s->kind = kind;
        s->line = peek().line;
        return s;
    }

    ScriptStatementPointer statement() {
        DepthGuard guard(*this);
        const ScriptToken& t = peek();
        if (t.kind == Kind::word) {
            const std::string& w = t.lower;
            if (w == "set") return setStatement();
            if (w == "copy") return copyStatement();
            if (w == "return") {
                ++pos_;
                auto s = makeStatement(S::Kind::returnValue);
                if (!at(Kind::newline) && !at(Kind::end) && !atWord("else")) s->expression = expression();
                return s;
            }
            if (w == "if") return ifStatement();
            if (w == "repeat") return repeatStatement();
            if (w == "exit") {
                ++pos_;
                acceptWord("repeat");
                return makeStatement(S::Kind::exitRepeat);
            }
            if (w == "try") return tryStatement();
            if (w == "error") return errorStatement();
            if (w == "tell") return tellStatement();
            if (w == "global" || w == "local") {
                ++pos_;
                auto s = makeStatement(S::Kind::declare);
                s->isLocal = w == "local";
                do {
                    s->names.push_back(lowercased(identifier("a variable name")));
                } while (acceptSymbol(","));
                return s;
            }
            if (w == "log") {
                ++pos_;
                auto s = makeStatement(S::Kind::expression);
                s->expression = expression();
                return s;
            }
            if (unsupportedStatementWords.contains(w)) unsupported(t);
        }
        auto s = makeStatement(S::Kind::expression);
        s->expression = expression();
        return s;
    }

    ScriptStatementPointer setStatement() {
        ++pos_;
        if (atSymbol("{")) {
            auto s = makeStatement(S::Kind::setPattern);
            ++pos_;
            do {
                s->names.push_back(lowercased(identifier("a variable name")));
            } while (acceptSymbol(","));
            expectSymbol("}");
            expectWord("to");
            s->expression = expression();
            return s;
        }
        auto s = makeStatement(S::Kind::set);
        s->target = assignable();
        expectWord("to");
        s->expression = expression();
        return s;
    }

    ScriptStatementPointer copyStatement() {
        ++pos_;
        auto s = makeStatement(S::Kind::set);
        s->expression = expression();
        expectWord("to");
        s->target = assignable();
        return s;
    }

    ScriptExpressionPointer assignable() {
        auto target = postfix();
        switch (target->kind) {
        case E::Kind::variable:
        case E::Kind::property:
        case E::Kind::label: return target;
        case E::Kind::element:
            if (target->form == ElementForm::end || target->form == ElementForm::beginning ||
                target->form == ElementForm::index || target->form == ElementForm::indexOrName ||
                target->form == ElementForm::first || target->form == ElementForm::last)
                return target;
            break;
        default: break;
        }
        fail("a variable, property or item to set");
    }

    ScriptStatementPointer ifStatement() {
        ++pos_;
        auto s = makeStatement(S::Kind::ifElse);
        auto condition = expression();
        acceptWord("then");
        if (!at(Kind::newline)) {
            // One line: if c then statement [else statement]
            ScriptBlock body{statement()};
            s->branches.emplace_back(condition, std::move(body));
            if (acceptWord("else")) s->elseBody = {statement()};
            return s;
        }
        s->branches.emplace_back(condition, block());
        for (;;) {
            if (atWord("else") && peek(1).isWord("if")) {
                pos_ += 2;
                auto next = expression();
                acceptWord("then");
                endOfStatement();
                s->branches.emplace_back(next, block());
                continue;
            }
            if (acceptWord("else")) {
                endOfStatement();
                s->elseBody = block();
            }
            break;
        }
        endBlock("if");
        return s;
    }

    ScriptStatementPointer repeatStatement() {
        ++pos_;
        std::shared_ptr<S> s;
        if (at(Kind::newline)) {
            s = makeStatement(S::Kind::repeatForever);
        } else if (acceptWord("while")) {
            s = makeStatement(S::Kind::repeatWhile);
            s->expression = expression();
        } else if (acceptWord("until")) {
            s = makeStatement(S::Kind::repeatUntil);
            s->expression = expression();
        } else if (acceptWord("with")) {
            std::string variable = lowercased(identifier("a loop variable"));
            if (acceptWord("in")) {
                s = makeStatement(S::Kind::repeatWithIn);
                s->expression = expression();
            } else {
                expectWord("from");
                s = makeStatement(S::Kind::repeatFromTo);
                s->expression = expression();
                expectWord("to");
                s->limit = expression();
                if (acceptWord("by")) s->step = expression();
            }
            s->names = {variable};
        } else {
            s = makeStatement(S::Kind::repeatTimes);
            s->expression = expression();
            expectWord("times");
        }
        endOfStatement();
        s->body = block();
        endBlock("repeat");
        return s;
    }

    ScriptStatementPointer tryStatement() {
        ++pos_;
        auto s = makeStatement(S::Kind::tryBlock);
        endOfStatement();
        s->body = block();
        if (atWord("on") && peek(1).isWord("error")) {
            pos_ += 2;
            std::string message, number;
            if (!at(Kind::newline) && !atWord("number")) message = lowercased(identifier("a variable name"));
            if (acceptWord("number")) number = lowercased(identifier("a variable name"));
            s->names = {message, number};
            endOfStatement();
            s->elseBody = block();
        }
        endBlock("try");
        return s;
    }

    ScriptStatementPointer errorStatement() {
        ++pos_;
        auto s = makeStatement(S::Kind::raise);
        if (!at(Kind::newline) && !at(Kind::end) && !atWord("number")) s->expression = expression();
        if (acceptWord("number")) s->limit = expression();
        return s;
    }

    ScriptStatementPointer tellStatement() {
        ++pos_;
        auto s = makeStatement(S::Kind::tell);
        s->target = expression();
        const ScriptTerminology* terms = nullptr;
        if (s->target->kind == E::Kind::application && s->target->operands[0]->kind == E::Kind::literal &&
            s->target->operands[0]->value.isText() && lookup_)
            terms = lookup_(s->target->operands[0]->value.text(), s->target->byID);
        if (terms) vocabulary_.push_back(terms);
        if (acceptWord("to")) {
            s->body = {statement()};
        } else {
            endOfStatement();
            s->body = block();
            endBlock("tell");
        }
        if (terms) vocabulary_.pop_back();
        return s;
    }
};

} // namespace

ScriptProgram parseScript(const std::string& source, const ScriptTerminologyLookup& terminologies) {
    Parser parser(tokenizeScript(source), terminologies);
    return parser.program();
}

} // namespace navorel
