/*
 * Writes a parse subtree back out as compact source text into a fixed buffer supplied by the
 * caller. PrintNode wraps the buffer in a Printer, whose Print walks the tree recursively. Binary
 * and compound-assignment nodes print as left child, operator spelling, right child, and every
 * other node kind has its own layout in Print's switch. Every byte goes through Put, which cuts
 * the text at the buffer's end, keeps it NUL-terminated and marks the printer full so that later
 * Print calls return at once.
 */
#include "Parser.h"

#include <cstring>

namespace qvn {

namespace {

// Nodes nested deeper than this are left out of the text (the text is a short excerpt anyway).
constexpr int kMaxPrintDepth = 200;

// Gives the spelling of binary operators and compound assignments; null for every other code sends
// Print to its switch. Binary minus appears as NodeBinaryMinus here because TokMinus is also
// NodeUnaryMinus, which has to print as a prefix.
const char* OperatorText(TokenCode t) {
    switch (t) {
    case TokPlus: return "+";
    case TokPlusAssign: return "+=";
    case NodeBinaryMinus: return "-";
    case TokMinusAssign: return "-=";
    case TokSlash: return "/";
    case TokSlashAssign: return "/=";
    case TokStar: return "*";
    case TokStarAssign: return "*=";
    case TokPercent: return "%";
    case TokPercentAssign: return "%=";
    case TokAmp: return "&";
    case TokAmpAmp: return "&&";
    case TokAmpAssign: return "&=";
    case TokBar: return "|";
    case TokBarBar: return "||";
    case TokBarAssign: return "|=";
    case TokCaret: return "^";
    case TokCaretAssign: return "^=";
    case TokNotEqual: return "!=";
    case TokAssign: return "=";
    case TokEqual: return "==";
    case TokLess: return "<";
    case TokLessEqual: return "<=";
    case TokShl: return "<<";
    case TokShlAssign: return "<<=";
    case TokGreater: return ">";
    case TokGreaterEqual: return ">=";
    case TokShr: return ">>";
    case TokShrAssign: return ">>=";
    case TokUShr: return ">>>";
    case TokUShrAssign: return ">>>=";
    default: return nullptr;
    }
}

class Printer {
public:
    // Writing the NUL first means an empty or skipped tree still yields a valid empty string;
    // PrintNode ensures size is above 20, so buffer[0] exists.
    Printer(char* buffer, size_t size) : buffer(buffer), size(size) { buffer[0] = '\0'; }
    size_t Length() const { return length; }

    // a and b are the first two children; a missing child prints nothing, so a conditional without
    // branches prints as "(c) ?  : ".
    void Print(const ParseNode* n, int depth) {
        if (!n || depth > kMaxPrintDepth || full) return;
        const ParseNode* a = n->First();
        const ParseNode* b = a ? a->Next() : nullptr;
        const TokenCode t = n->token;
        // No spaces or brackets are added around operands, so a node for a+b prints as "a+b".
        if (const char* op = OperatorText(t)) {
            Print(a, depth + 1);
            Put(op);
            Print(b, depth + 1);
            return;
        }
        switch (t) {
        case NodeList: Items(n, ",", depth); break;
        case NodeBlock: Put("{"); Items(n, ";", depth); Put("}"); break;
        case NodeMember: Print(a, depth + 1); Put("."); Print(b, depth + 1); break;
        case NodeIndex: Print(a, depth + 1); Put("["); Print(b, depth + 1); Put("]"); break;
        case NodePreInc: Put("++"); Print(a, depth + 1); break;
        case NodePreDec: Put("--"); Print(a, depth + 1); break;
        case NodeUnaryMinus: Put("-"); Print(a, depth + 1); break;
        case NodePostInc: Print(a, depth + 1); Put("++"); break;
        case NodePostDec: Print(a, depth + 1); Put("--"); break;
        case NodeConditional:
            Put("(");
            Print(a, depth + 1);
            Put(") ? ");
            Print(b, depth + 1);
            Put(" : ");
            // The third child of a conditional is its else branch.
            Print(b ? b->Next() : nullptr, depth + 1);
            break;
        case TokTypeof: Put("typeof("); Print(a, depth + 1); Put(")"); break;
        case TokNew: Put("new "); Print(a, depth + 1); break;
        case TokReturn: Put("return "); Print(a, depth + 1); break;
        case TokVar: Put("var "); Print(a, depth + 1); break;
        case TokIf: Put("if ("); Print(a, depth + 1); Put(") "); Print(b, depth + 1); break;
        case TokWhile: Put("while ("); Print(a, depth + 1); Put(") "); Print(b, depth + 1); break;
        case NodeCall: Print(a, depth + 1); Put("("); Print(b, depth + 1); Put(")"); break;
        // Literals print their stored source text, so a number appears as written (for example a
        // hex literal keeps its 0x form), not reformatted from its value.
        case TokIdent: case TokDecimal: case TokOctal: case TokHex: case TokFloat:
            Put(n->text, n->length);
            break;
        // The stored string text is written between quotes as is, with no escaping added.
        case TokString: Put("\""); Put(n->text, n->length); Put("\""); break;
        // Any other node kind prints nothing, and its children are skipped as well.
        default: break;
        }
    }

private:
    char* buffer;
    size_t size;
    // Bytes written so far, not counting the terminating NUL.
    size_t length = 0;
    // Set once a write was cut short; from then on Print does nothing.
    bool full = false;

    // Separators go only between children: a block holding x and y prints "{x;y}", and an empty
    // one prints "{}".
    void Items(const ParseNode* n, const char* separator, int depth) {
        for (const ParseNode* c = n->First(); c; c = c->Next()) {
            if (c != n->First()) Put(separator);
            Print(c, depth + 1);
        }
    }
    void Put(const char* text) { Put(text, std::strlen(text)); }
    void Put(const char* text, size_t len) {
        if (!text) return;
        // Keeps one byte for the NUL. With size 32, length 29 and a 5-byte text, len drops to 2
        // and length becomes 31; any later Put then copies 0 bytes.
        if (length + len + 1 > size) {
            len = size - length - 1;
            full = true;
        }
        std::memcpy(buffer + length, text, len);
        length += len;
        buffer[length] = '\0';
    }
};

}  // namespace

// Returns 0 and leaves the buffer untouched when it is null or 20 bytes or smaller; otherwise the
// result excludes the NUL and is at most size - 1.
size_t PrintNode(const ParseNode* node, char* buffer, size_t size) {
    if (!buffer || size <= 20) return 0;
    Printer printer(buffer, size);
    printer.Print(node, 0);
    return printer.Length();
}

}  // namespace qvn
