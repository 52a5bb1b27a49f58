/*
 * Builds a unit's parse tree one token at a time as text arrives in chunks. Run reads tokens with
 * NextToken, and Token sends each to a handler. The handler either climbs from the unit's cursor
 * to the nearest ancestor that Accepts the token, or reshapes the tree around the cursor with
 * ReplaceWith, ordered by Precedence. All state shared between chunks lives in the unit: cursor,
 * top, the one token still expected, the previous token and the failed flag. So a later ParseChunk
 * call continues where the last one stopped, and once a chunk fails every later one fails too.
 */
#include "Parser.h"

#include "Engine.h"

#include <string>

namespace qvn {

namespace {

constexpr TokenCode kEnd = 1111;  // stands for the end of the text in acceptance checks

// Take means the node keeps the next token, so the cursor stops there. Complete means the node is
// finished and the search moves on to its parent. Error means the token cannot follow here at all.
enum class Answer { Take, Complete, Error };

// Relies on the literal token codes being contiguous between TokNull and TokThis, and between
// TokDecimal and TokFloat.
bool IsOperandToken(TokenCode t) {
    return t == TokIdent || (t >= TokNull && t <= TokThis) || (t >= TokDecimal && t <= TokFloat) ||
           t == TokString || t == TokEscString;
}

bool IsAssignment(TokenCode t) { return t == TokAssign || IsCombiningAssignment(t); }

// Minus shows up here as NodeBinaryMinus, because Binary renames TokMinus before it builds the
// node. Assignments are tested separately by IsAssignment.
bool IsBinaryNode(TokenCode t) {
    switch (t) {
    case TokPlus: case NodeBinaryMinus: case TokStar: case TokSlash: case TokPercent: case TokShl:
    case TokShr: case TokUShr: case TokLess: case TokLessEqual: case TokGreater: case TokGreaterEqual:
    case TokEqual: case TokNotEqual: case TokAmp: case TokCaret: case TokBar: case TokAmpAmp: case TokBarBar:
        return true;
    default:
        return false;
    }
}

bool IsUnaryNode(TokenCode t) {
    switch (t) {
    case NodeComplement: case NodePreInc: case NodeUnaryMinus: case NodePreDec: case NodeNot:
    case TokTypeof: case TokVoid:
        return true;
    default:
        return false;
    }
}

// A lower number binds tighter. Binary climbs past parents whose number is at most its own, or
// strictly less for an assignment, which makes assignments group to the right. Operands get -1 and
// statements and groupings get 100, so climbing always stops at them.
int Precedence(TokenCode t) {
    switch (t) {
    case NodeMember: case NodeIndex: case NodeCall: return 0;
    case NodePostInc: case NodePostDec: case NodePreInc: case NodeUnaryMinus: case NodePreDec: case NodeNot:
    case TokTypeof: case TokNew: case TokVoid: return 1;
    case TokStar: case TokSlash: case TokPercent: return 2;
    case TokPlus: case NodeBinaryMinus: return 3;
    case TokShl: case TokShr: case TokUShr: return 4;
    case TokLess: case TokLessEqual: case TokGreater: case TokGreaterEqual: return 5;
    case TokEqual: case TokNotEqual: return 6;
    case TokAmp: return 7;
    case TokCaret: return 8;
    case TokBar: return 9;
    case TokAmpAmp: return 10;
    case TokBarBar: return 11;
    case NodeConditional: return 12;
    default:
        if (IsAssignment(t)) return 13;
        if (t == TokIdent || (t >= TokNull && t <= TokThis) || (t >= TokDecimal && t <= TokString)) return -1;
        return 100;
    }
}

// A node counts as a complete operand once it has all its operands: two for binary, member, index
// and call nodes, one for prefix, postfix and new, and three for a conditional. Parens, lists and
// statements never count.
bool IsCompleteOperand(const ParseNode* n) {
    const TokenCode t = n->token;
    if (IsOperandToken(t)) return true;
    if (IsBinaryNode(t) || IsAssignment(t) || t == NodeMember || t == NodeIndex || t == NodeCall)
        return n->count == 2;
    if (IsUnaryNode(t) || t == NodePostInc || t == NodePostDec || t == TokNew) return n->count == 1;
    if (t == NodeConditional) return n->count == 3;
    return false;
}

bool ParentIs(const ParseNode* n, TokenCode t) { return n->parent && n->parent->token == t; }

// The answer depends only on the node's token, its child count k and the next token; operand says
// whether that token begins an operand. Head parentheses are lifted into their statements, so an
// if or while holds its condition first, a for holds three clauses and a for-in two before the
// body.
Answer Accepts(const ParseNode* node, TokenCode next, bool operand) {
    const uint32_t k = node->count;
    const TokenCode t = node->token;
    const bool semicolon = next == ';';
    if (IsBinaryNode(t) || IsAssignment(t)) {
        if (k >= 2) return Answer::Complete;
        return operand ? Answer::Take : Answer::Error;
    }
    if (IsUnaryNode(t)) {
        if (k > 0) return Answer::Complete;
        return operand ? Answer::Take : Answer::Error;
    }
    switch (t) {
    case NodeRoot:
    case NodeBlock:
        return Answer::Take;
    case NodeParen:
        if (!semicolon) return Answer::Take;
        // Inside a for head, ';' separates clauses, so it is taken while fewer than three are
        // present; a fourth is rejected.
        if (ParentIs(node, TokFor)) return k != 3 ? Answer::Take : Answer::Error;
        return Answer::Complete;
    case NodeList:
        if (semicolon) return Answer::Complete;
        // A call's argument list ends only at ')', which CloseParen handles, so any other token
        // that fits no argument is an error.
        if (operand || next == ',') return Answer::Take;
        if (k == 0) return Answer::Error;
        return ParentIs(node, NodeCall) ? Answer::Error : Answer::Complete;
    case NodeMember:
        if (k == 2) return Answer::Complete;
        // After '.', only a name or a decimal number may follow.
        return next == TokIdent || next == TokDecimal ? Answer::Take : Answer::Error;
    case NodeOpenIndex:
        return operand ? Answer::Take : Answer::Error;
    case NodeConditional:
    case TokFunction:
        return k < 3 ? Answer::Take : Answer::Complete;
    case TokNew:
        if (k > 0) return Answer::Complete;
        return operand && next == TokIdent ? Answer::Take : Answer::Error;
    case TokFor:
        // A for holds three clauses and then its body, four children in all; a ';' before the
        // clauses are all in is an error.
        if (semicolon) return k <= 2 ? Answer::Error : Answer::Complete;
        return k < 4 ? Answer::Take : Answer::Complete;
    case TokIf:
    case TokWhile:
        if (k == 0) return operand ? Answer::Take : Answer::Error;
        if (k == 1) return semicolon ? Answer::Error : Answer::Take;
        // With condition and body in place, a ';' is still kept at this statement so it cannot end
        // an outer one, and an else continues only an if.
        if (k == 2) return semicolon || (next == TokElse && t == TokIf) ? Answer::Take : Answer::Complete;
        return Answer::Complete;
    case TokElse:
        return k == 0 ? Answer::Take : Answer::Complete;
    case TokReturn:
        // return takes at most one operand: "return;" and a return followed by a non-operand stay
        // childless.
        return !operand || k > 0 || semicolon ? Answer::Complete : Answer::Take;
    case TokVar:
        if (k > 0) return Answer::Complete;
        return operand ? Answer::Take : Answer::Error;
    case TokWith:
        if (semicolon) return k <= 1 ? Answer::Error : Answer::Complete;
        return k < 2 ? Answer::Take : Answer::Complete;
    case NodeForIn:
        if (semicolon) return k <= 2 ? Answer::Error : Answer::Complete;
        return k < 3 ? Answer::Take : Answer::Complete;
    default:
        return Answer::Complete;
    }
}

class Parser {
public:
    // One parser serves one chunk: chunkStart bounds the error context that Fail quotes, and end
    // bounds reading.
    Parser(ScriptUnit* unit, const char* chunk, const char* end) : u(unit), chunkStart(chunk), end(end) {}

    int Run(const char** cursor, bool more);

private:
    ScriptUnit* u;
    const char* chunkStart;
    const char* end;

    bool Token(TokenCode code, const char* text, size_t len);
    bool Fail(const char* at);

    ParseNode* Make(TokenCode token, const char* text = nullptr, size_t len = 0);
    bool Attach(ParseNode* parent, ParseNode* child);
    bool AttachNew(ParseNode* parent, TokenCode token);
    bool ReplaceWith(ParseNode* old, ParseNode* replacement);  // replacement takes old's place, old inside
    bool Climb(bool operand, TokenCode token);
    bool Closed(ParseNode* from, const ParseNode* stop) const;
    bool HasAncestor(std::initializer_list<TokenCode> tokens) const;

    bool Operand(TokenCode code, const char* text, size_t len);
    bool Binary(TokenCode code);
    bool Prefix(TokenCode code);
    bool Increment(TokenCode code);
    bool OpenParen();
    bool CloseParen();
    bool MemberOrIndex(TokenCode code);
    bool CloseIndex();
    bool Question();
    bool Colon();
    bool Comma();
    bool OpenBlock();
    bool CloseBlock();
    bool Semicolon();
    bool Keyword(TokenCode code);
};

// Escaped strings are unescaped here and stored as plain TokString, so the tree never holds
// TokEscString. Numeric literals also get their value parsed into number.
ParseNode* Parser::Make(TokenCode token, const char* text, size_t len) {
    if (token == TokEscString) {
        const std::string plain = Unescape(text, len);
        return NewNode(u, TokString, plain.data(), plain.size());
    }
    ParseNode* node = NewNode(u, token, text, len);
    if (!node) return nullptr;
    if (token == TokDecimal || token == TokFloat) node->number = ParseDecimal(text, len);
    if (token == TokOctal || token == TokHex) node->number = ParseRadixLiteral(text, len);
    return node;
}

// depth counts the parent and all its ancestors. Past kMaxNodeDepth the child is still appended
// but false is returned, so the parse fails. A null child, from a failed allocation, leaves the
// parent untouched.
bool Parser::Attach(ParseNode* parent, ParseNode* child) {
    if (!child) return false;
    int depth = 0;
    for (const ParseNode* n = parent; n; n = n->parent) ++depth;
    AppendChild(parent, child);
    return depth < kMaxNodeDepth;
}

bool Parser::AttachNew(ParseNode* parent, TokenCode token) {
    ParseNode* node = Make(token);
    if (!Attach(parent, node)) return false;
    u->cursor = node;
    return true;
}

// The replacement takes old's place among its siblings, and old becomes its first child. The
// parent's count stays the same, one out and one in, while Attach raises the replacement's count.
// old must have a parent.
bool Parser::ReplaceWith(ParseNode* old, ParseNode* replacement) {
    if (!replacement) return false;
    ParseNode* parent = old->parent;
    parent->children.InsertBefore(old, replacement);
    replacement->parent = parent;
    parent->children.Unlink(old);
    return Attach(replacement, old);
}

// The first ancestor answering Take becomes the cursor. The climb fails on Error and never goes
// above unit->top, so a chunk parsed under a nested top cannot attach outside it.
bool Parser::Climb(bool operand, TokenCode token) {
    for (ParseNode* n = u->cursor; n; n = n->parent) {
        const Answer a = Accepts(n, token, operand);
        if (a == Answer::Take) {
            u->cursor = n;
            return true;
        }
        if (a == Answer::Error || n == u->top) return false;
    }
    return false;
}

// Every node from 'from' up to 'stop' is complete (a call's own argument list counts as closed).
bool Parser::Closed(ParseNode* from, const ParseNode* stop) const {
    // If stop is not on the chain from 'from', the walk runs off the root and returns false.
    for (ParseNode* n = from; n; n = n->parent) {
        if (n == stop) return true;
        // This lets "f()" or "f(a, b)" close while the argument list would still take another
        // comma.
        if (n->token == NodeList && n->parent == stop) continue;
        if (Accepts(n, kEnd, false) != Answer::Complete) return false;
    }
    return false;
}

// The cursor itself is checked as well as its ancestors.
bool Parser::HasAncestor(std::initializer_list<TokenCode> tokens) const {
    for (const ParseNode* n = u->cursor; n; n = n->parent)
        for (TokenCode t : tokens)
            if (n->token == t) return true;
    return false;
}

// The quoted context starts up to 20 bytes before the failing token, or at the nearest newline in
// between, and runs to the chunk's end, at most 1024 bytes. For example, failing 50 bytes in with
// a newline 5 bytes back starts the quote at that newline. Setting failed makes every later chunk
// of this unit fail at once.
bool Parser::Fail(const char* at) {
    const char* from = at - chunkStart > 20 ? at - 20 : chunkStart;
    for (const char* p = at; p > from; --p) {
        if (p[-1] == '\n') {
            from = p - 1;
            break;
        }
    }
    const size_t length = std::min<size_t>(static_cast<size_t>(end - from), 1024);
    u->failed = true;
    ReportError(0, 1000, std::string(from, length));
    return false;
}

// Returns 700 when the text runs out and more may follow, 1111 when the text ends with the tree
// complete, and 1000 after reporting a failure.
int Parser::Run(const char** cursor, bool more) {
    if (u->failed) {
        Fail(*cursor);
        return 1000;
    }
    for (;;) {
        while (*cursor < end && IsBlank(**cursor)) ++*cursor;
        const char* tokenStart = *cursor;
        const char* text = nullptr;
        size_t len = 0;
        const TokenCode code = NextToken(*cursor, text, len, end, more, true);
        if (code == TokComment) continue;
        if (code == TokMore) {
            if (more) return 700;
            // Without more text, the end is accepted only if no token is still awaited and every
            // node from the cursor up to top is complete.
            if (u->expected != 1111 || !Closed(u->cursor, u->top)) {
                Fail(*cursor);
                return 1000;
            }
            return 1111;
        }
        // The expectation holds for exactly one token, so it is cleared before the comparison.
        if (u->expected != 1111) {
            const TokenCode expected = u->expected;
            u->expected = 1111;
            if (code != expected) {
                Fail(tokenStart);
                return 1000;
            }
        }
        if (!Token(code, text, len)) {
            Fail(tokenStart);
            return 1000;
        }
        // Recorded only after success; Comma, CloseParen and Operand look at it to spot ",,", ",
        // )", ";)" and a function's name.
        u->previous = code;
    }
}

bool Parser::Token(TokenCode code, const char* text, size_t len) {
    // Minus goes to Binary, which decides between binary and unary use from the cursor.
    if (IsOperandToken(code)) return Operand(code, text, len);
    switch (code) {
    case TokPlus: case TokPlusAssign: case TokMinus: case TokMinusAssign: case TokSlash: case TokSlashAssign:
    case TokStar: case TokStarAssign: case TokPercent: case TokPercentAssign: case TokAmp: case TokAmpAmp:
    case TokAmpAssign: case TokBar: case TokBarBar: case TokBarAssign: case TokCaret: case TokCaretAssign:
    case TokNotEqual: case TokAssign: case TokEqual: case TokLess: case TokLessEqual: case TokShl:
    case TokShlAssign: case TokGreater: case TokGreaterEqual: case TokShr: case TokShrAssign: case TokUShr:
    case TokUShrAssign:
        return Binary(code);
    case TokNot: case '~': case TokTypeof: case TokNew: case TokVoid:
        return Prefix(code);
    case TokPlusPlus: case TokMinusMinus: return Increment(code);
    case '(': return OpenParen();
    case ')': return CloseParen();
    case '[': case '.': return MemberOrIndex(code);
    case ']': return CloseIndex();
    case '?': return Question();
    case ':': return Colon();
    case ',': return Comma();
    case '{': return OpenBlock();
    case '}': return CloseBlock();
    case ';': return Semicolon();
    case TokBreak: case TokContinue: case TokFor: case TokIn: case TokFunction: case TokIf: case TokElse:
    case TokReturn: case TokVar: case TokWhile: case TokWith:
        return Keyword(code);
    default:
        return false;
    }
}

// The new operand becomes the cursor, so an operator that follows finds it as a complete left
// operand. An identifier right after 'function' is the name, so '(' must come next.
bool Parser::Operand(TokenCode code, const char* text, size_t len) {
    if (!Climb(true, code)) return false;
    ParseNode* node = Make(code, text, len);
    if (!Attach(u->cursor, node)) return false;
    u->cursor = node;
    if (code == TokIdent && u->previous == TokFunction) u->expected = '(';
    return true;
}

bool Parser::Binary(TokenCode code) {
    const TokenCode token = code == TokMinus ? TokenCode(NodeBinaryMinus) : code;
    // Without a complete left operand only '-' can appear, as unary minus. For example, in "a =
    // -b" the cursor is '=' with one child.
    if (!IsCompleteOperand(u->cursor)) {
        if (code != TokMinus || !Climb(true, code)) return false;
        return AttachNew(u->cursor, NodeUnaryMinus);
    }
    const int precedence = Precedence(token);
    const bool assignment = IsAssignment(token);
    ParseNode* n = u->cursor;
    ParseNode* p = n->parent;
    // Example "a*b+c": at '+' the cursor is b, its parent '*' has 2 ≤ 3 so the climb passes it,
    // and '+' replaces '*' and takes it as its left operand. In "a+b*c", '+' has 3, which is not ≤
    // 2, so '*' replaces b inside '+'. Stopping at a conditional keeps "x ? a = 1" inside its
    // branch, since 12 < 13 would otherwise climb past it.
    while (p && p != u->top && p->token != NodeCall && p->token != NodeConditional &&
           (assignment ? Precedence(p->token) < precedence : Precedence(p->token) <= precedence)) {
        n = p;
        p = p->parent;
    }
    if (!p) return false;
    ParseNode* op = Make(token);
    // The last child of p is the subtree ending at the cursor; it becomes the operator's left
    // operand.
    if (!ReplaceWith(p->Last(), op)) return false;
    u->cursor = op;
    return true;
}

bool Parser::Prefix(TokenCode code) {
    if (!Climb(true, code)) return false;
    if (!AttachNew(u->cursor, code)) return false;
    if (code == TokNew) u->expected = TokIdent;
    return true;
}

// A postfix target is the cursor's identifier, or the top of an unbroken chain of member, index,
// pre-increment, pre-decrement or var nodes above the cursor. Without one, the token is attached
// as a prefix node.
bool Parser::Increment(TokenCode code) {
    ParseNode* target = nullptr;
    if (u->cursor->token == TokIdent) {
        target = u->cursor;
    } else {
        for (ParseNode* n = u->cursor; n && n != u->top; n = n->parent) {
            const TokenCode t = n->token;
            if (t != NodeMember && t != NodeIndex && t != NodePreInc && t != NodePreDec && t != TokVar) break;
            target = n;
        }
    }
    if (!target) {
        if (!Climb(true, code)) return false;
        return AttachNew(u->cursor, code);
    }
    ParseNode* n = target;
    ParseNode* p = n->parent;
    // Example "a.b++": the target is b, its member parent (precedence 0) is passed, and the
    // postfix node replaces the whole member expression.
    while (p && p != u->top && p->token != NodeCall && Precedence(p->token) <= 1) {
        n = p;
        p = p->parent;
    }
    if (!p) return false;
    ParseNode* postfix = Make(code == TokPlusPlus ? NodePostInc : NodePostDec);
    if (!ReplaceWith(p->Last(), postfix)) return false;
    u->cursor = postfix;
    return true;
}

// Three cases decide the parse. A callable cursor that is not a function's name becomes the callee
// of a new call, whose argument list becomes the cursor. A function's name gets wrapped in a
// paren, which later gathers the name and the parameters. Anything else opens a grouping or head
// paren.
bool Parser::OpenParen() {
    ParseNode* c = u->cursor;
    const bool definitionName = ParentIs(c, TokFunction);
    if ((c->token == NodeMember || c->token == NodeIndex || c->token == TokIdent) && !definitionName) {
        ParseNode* n = c;
        while (n->parent && (n->parent->token == NodeMember || n->parent->token == NodeIndex)) n = n->parent;
        if (!n->parent) return false;
        ParseNode* call = Make(NodeCall);
        if (!ReplaceWith(n, call)) return false;
        return AttachNew(call, NodeList);
    }
    if (definitionName && c->token == TokIdent) {
        ParseNode* paren = Make(NodeParen);
        if (!ReplaceWith(c, paren)) return false;
        u->cursor = paren;
        return true;
    }
    if (!Climb(true, '(')) return false;
    return AttachNew(u->cursor, NodeParen);
}

// When the cursor is a call that is already closed, the search starts above it, so "(f())" matches
// its outer ')' with the outer paren.
bool Parser::CloseParen() {
    ParseNode* n = u->cursor;
    if (n->token == NodeCall) n = n->parent;
    while (n && n != u->top && n->token != NodeParen && n->token != TokFunction && n->token != NodeCall)
        n = n->parent;
    if (!n || n == u->top || n->token == TokFunction) return false;
    // A trailing comma is rejected, and everything inside must be complete.
    if (u->previous == ',' || !Closed(u->cursor, n)) return false;
    if (n->token == NodeCall) {
        u->cursor = n;
        return true;
    }
    ParseNode* paren = n;
    ParseNode* parent = paren->parent;
    // The parenthesis that heads an if, while, for, for ... in or with; others group an expression.
    const TokenCode p = parent->token;
    const bool head = paren == parent->First() &&
                      (p == TokIf || p == TokWhile || p == TokFor || p == NodeForIn || p == TokWith);
    bool removable = paren->count == 1;
    if (head && p == TokFor) {
        // For "for(;;)" each ';' adds an empty clause, making two, and ')' after ';' adds the
        // third. This way a for always gets exactly three clauses.
        if (paren->count == 2 && u->previous == ';' && !Attach(paren, Make(NodeEmpty))) return false;
        removable = paren->count == 3;
    } else if (head && p == NodeForIn) {
        removable = paren->count == 2;
    } else if (p == TokFunction) {
        removable = true;
    }
    // A grouping paren must hold exactly one expression; a for head holds three and a for-in head
    // two.
    if (paren->count == 0 || !removable) return false;
    // Lifts the paren's children into its parent in order, just before the paren, then removes the
    // paren. Host-allocated nodes are left undeleted.
    while (ParseNode* child = paren->First()) {
        paren->children.Unlink(child);
        --paren->count;
        parent->children.InsertBefore(paren, child);
        child->parent = parent;
        ++parent->count;
    }
    parent->children.Unlink(paren);
    --parent->count;
    if (!u->hostData) DeleteTree(paren);
    // A head leaves the statement as cursor, ready for its body. A function with only a name gets
    // an empty parameter placeholder, so the body is its third child. A grouping leaves its
    // expression as cursor: in "(a+b)*c", '*' then takes '+' whole as its left operand.
    if (head) {
        u->cursor = parent;
    } else if (p == TokFunction && parent->count == 1) {
        if (!Attach(parent, Make(NodeEmpty))) return false;
        u->cursor = parent;
    } else {
        u->cursor = parent->Last();
    }
    return true;
}

bool Parser::MemberOrIndex(TokenCode code) {
    ParseNode* c = u->cursor;
    const TokenCode t = c->token;
    const int precedence = Precedence(t);
    // Binary results count too, since a closed grouping leaves the cursor on its operator, as in
    // "(a+b).c".
    const bool ok = t == NodeMember || t == NodeIndex || t == TokNew || t == NodeCall || t == TokIdent ||
                    t == TokThis || t == TokString || (t >= TokDecimal && t <= TokFloat) ||
                    (precedence >= 2 && precedence <= 12);
    if (!ok || !IsCompleteOperand(c)) return false;
    ParseNode* n = c;
    while (n->parent && (n->parent->token == NodeMember || n->parent->token == NodeIndex)) n = n->parent;
    // new X(args) is complete once its arguments are closed: new X(a).b reads b of the new object.
    if (n->token == NodeCall && ParentIs(n, TokNew)) n = n->parent;
    if (!n->parent || n == u->top) return false;
    ParseNode* node = Make(code == '.' ? NodeMember : NodeOpenIndex);
    if (!ReplaceWith(n, node)) return false;
    u->cursor = node;
    return true;
}

bool Parser::CloseIndex() {
    ParseNode* n = u->cursor;
    while (n && n != u->top && n->token != NodeOpenIndex) n = n->parent;
    // The index closes only once it has both the object and a complete subscript, so "a[]" fails.
    if (!n || n->token != NodeOpenIndex || n->count != 2 || !Closed(u->cursor, n)) return false;
    n->token = NodeIndex;
    u->cursor = n;
    return true;
}

bool Parser::Question() {
    ParseNode* last = nullptr;
    // Climbs over operands and operators below assignment, and the highest one reached becomes the
    // condition. In "x = a < b ? c : d", the walk passes '<' and stops at '=', so the conditional
    // replaces '<' inside '='.
    for (ParseNode* n = u->cursor; n && n != u->top && Precedence(n->token) <= 12; n = n->parent) last = n;
    if (!last || !Closed(u->cursor, last->parent)) return false;
    ParseNode* node = Make(NodeConditional);
    if (!ReplaceWith(last, node)) return false;
    u->cursor = node;
    return true;
}

bool Parser::Colon() {
    // The colon must land on a conditional holding just its condition and first branch, so the
    // innermost open conditional takes it first.
    return Climb(true, ':') && u->cursor->token == NodeConditional && u->cursor->count == 2;
}

bool Parser::Comma() {
    if (u->previous == ',') return false;
    ParseNode* n = u->cursor;
    for (;; n = n->parent) {
        if (!n) return false;
        // Inside a var, the last declarator is wrapped in a list, and the list becomes the cursor
        // to collect the rest: "var a = 1, b" gives var[list[a = 1, b]].
        if (n->token == TokVar) {
            ParseNode* last = n->Last();
            if (!last || !ReplaceWith(last, Make(NodeList))) return false;
            u->cursor = last->parent;
            u->expected = TokIdent;
            return true;
        }
        const Answer a = Accepts(n, ',', false);
        if (a == Answer::Take) break;
        if (a == Answer::Error || n == u->top) return false;
    }
    u->cursor = n;
    // A list that already exists simply continues; under a var the next token must be a name.
    if (n->token == NodeList) {
        if (ParentIs(n, TokVar)) u->expected = TokIdent;
        return true;
    }
    if (n->token == NodeCall || (n->token == NodeParen && (ParentIs(n, TokFor) || ParentIs(n, TokFunction)))) {
        ParseNode* last = n->Last();
        if (!last || !ReplaceWith(last, Make(NodeList))) return false;
        u->cursor = last->parent;
        return true;
    }
    // Anywhere else, a new list is appended to the node that took the comma and receives what
    // follows.
    return AttachNew(n, NodeList);
}

bool Parser::OpenBlock() { return Climb(false, '{') && AttachNew(u->cursor, NodeBlock); }

// The block must have complete contents. The cursor moves to the block's parent so the statement
// that owns the block, such as an if body, can finish.
bool Parser::CloseBlock() {
    ParseNode* n = u->cursor;
    while (n && n != u->top && n->token != NodeBlock) n = n->parent;
    if (!n || n == u->top || !Closed(u->cursor, n)) return false;
    u->cursor = n->parent;
    return true;
}

bool Parser::Semicolon() {
    ParseNode* c = u->cursor;
    // In a for head with the cursor on the paren itself, each ';' stands for an empty clause.
    if (c->token == NodeParen && ParentIs(c, TokFor)) return c->count < 3 && Attach(c, Make(NodeEmpty));
    for (ParseNode* n = c; n; n = n->parent) {
        // A ';' right after the head of a statement gives it an empty body, as in "while (x);".
        const bool emptyStatement = ((n->token == TokIf || n->token == TokWhile) && n->count == 1) ||
                                    (n->token == TokFor && n->count == 3) || (n->token == NodeForIn && n->count == 2);
        if (emptyStatement) {
            u->cursor = n;
            return Attach(n, Make(NodeEmpty));
        }
        const Answer a = Accepts(n, ';', true);
        if (a == Answer::Take) {
            u->cursor = n;
            return true;
        }
        if (a == Answer::Error || n == u->top) return false;
    }
    return false;
}

bool Parser::Keyword(TokenCode code) {
    switch (code) {
    case TokIn: {
        // "for (var k in o)": the climb passes k and the var to reach a head paren with one child.
        // The for is then retagged as a for-in, and the object becomes the paren's second child.
        ParseNode* n = u->cursor;
        while (n && (n->token == NodeMember || n->token == NodeIndex || n->token == TokVar || n->token == TokIdent))
            n = n->parent;
        if (!n || n->token != NodeParen || !ParentIs(n, TokFor) || n->count != 1) return false;
        n->parent->token = NodeForIn;
        u->cursor = n;
        return true;
    }
    case TokElse:
        if (!Climb(false, code) || u->cursor->token != TokIf || u->cursor->count != 2) return false;
        return AttachNew(u->cursor, code);
    case TokBreak:
    case TokContinue: {
        if (!Climb(false, code)) return false;
        bool inLoop = false;
        // The search for a loop stops at the nearest function, so a break inside a function nested
        // in a loop is rejected.
        for (const ParseNode* n = u->cursor; n && n->token != TokFunction; n = n->parent)
            inLoop = inLoop || n->token == TokFor || n->token == TokWhile || n->token == NodeForIn;
        return inLoop && AttachNew(u->cursor, code);
    }
    case TokReturn:
        if (!Climb(false, code)) return false;
        // return is allowed only in mode 1 or inside a function.
        if (u->mode != 1 && !HasAncestor({TokFunction})) return false;
        return AttachNew(u->cursor, code);
    default:  // if, while, for, with, function, var
        if (!Climb(false, code) || !AttachNew(u->cursor, code)) return false;
        if (code == TokFunction || code == TokVar) u->expected = TokIdent;
        return true;
    }
}

}  // namespace

int ParseChunk(ScriptUnit* unit, const char** cursor, const char* end, bool more) {
    // Marks the tree shape changed before parsing begins.
    TreeShapeChanged();
    Parser parser(unit, *cursor, end);
    const int code = parser.Run(cursor, more);
    TreeShapeChanged();  // an error callback may have evaluated the tree half built
    return code;
}

int ParseText(ScriptUnit* unit, const std::string& text) {
    const char* p = text.data();
    // The whole text is one final chunk, so it must leave the tree complete.
    return ParseChunk(unit, &p, p + text.size(), false);
}

}  // namespace qvn
