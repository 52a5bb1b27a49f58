// Parse tree, parse units, the incremental parser and the source printer.
#pragma once
#include "Lexer.h"
#include "Values.h"

#include <string>
#include <string_view>

namespace qvn {

// Node codes the parser adds to the lexer's token codes.
enum : TokenCode {
    NodeParen = '(', NodeList = ',', NodeMember = '.', NodeOpenIndex = '[', NodeNot = TokNot,
    NodeComplement = '~', NodePostInc = 291, NodeBinaryMinus = 293, NodePostDec = 294, NodeIndex = 299,
    NodeConditional = 340, NodeForIn = 512, NodeCall = 650, NodeBlock = 651, NodeEmpty = 652,
    NodeNative = 666, NodeRoot = 888, NodeUnaryMinus = TokMinus, NodePreInc = TokPlusPlus,
    NodePreDec = TokMinusMinus,
};

struct PropertyCell;

struct ParseNode : ListElement {
    ParseNode* parent = nullptr;
    ListHead children;
    uint32_t count = 0;
    TokenCode token = 0;
    mutable bool frameless = false;  // the evaluator's verdict, valid while framelessCheck is the tree shape
    const char* text = nullptr;  // identifiers, numbers, strings (NUL-terminated)
    uint32_t length = 0;
    mutable uint32_t framelessCheck = 0;
    double number = 0.0;  // value of a number literal
    // Identifiers: the global object's cell the name was last found in, valid while the global is
    // cellOwner and its cell list has not changed its layout since (see CellList::LayoutId).
    mutable PropertyCell* cell = nullptr;
    mutable const void* cellOwner = nullptr;
    mutable uint64_t cellLayout = 0;
    // Names of members: for the last shapes met (see Shape), the position of the first own cell of the
    // name in objects of that shape (-1: none); the latest first.
    static constexpr int kShapesKept = 4;
    mutable const void* shapes[kShapesKept] = {};
    mutable int8_t shapeAt[kShapesKept] = {};
    // The evaluator's verdict whether the node is an expression over calls it may run without frames
    // (valid with frameless), and the runs in a row whose calls needed frames after all.
    mutable bool overCalls = false;
    mutable uint8_t callMisses = 0;
    // Identifiers: the built-in id of the name (LookupNameId, -1: none) once asked; -2 before.
    mutable int16_t nameId = -2;
    // Identifiers: the position of the first parameter of that name in parameterOf's list (-1: none),
    // for arguments that answer by position (ArrayObject::NamedBy).
    mutable const ParseNode* parameterOf = nullptr;
    mutable int32_t parameter = -1;
    // Identifiers: the slot of the name among the names localOf's body declares (-1: none), for the
    // locals of calls of it (LocalsObject).
    mutable const ParseNode* localOf = nullptr;
    mutable int32_t local = -1;
    // Frameless number expressions: the evaluator's compiled form for the names of codeOf (the
    // function definition, null at top level), valid while codeCheck is the tree shape; null: none
    // can be made.
    mutable const ParseNode* codeOf = nullptr;
    mutable const void* code = nullptr;
    mutable uint32_t codeCheck = 0;

    ParseNode* First() const { return static_cast<ParseNode*>(children.first); }
    ParseNode* Last() const { return static_cast<ParseNode*>(children.last); }
    ParseNode* Next() const { return static_cast<ParseNode*>(next); }
    ParseNode* Child(uint32_t n) const {  // 0-based, null past the end
        ParseNode* c = First();
        for (; c && n; --n) c = c->Next();
        return c;
    }
    std::string Text() const { return text ? std::string(text, length) : std::string(); }
    std::string_view Name() const { return text ? std::string_view(text, length) : std::string_view(); }
};

// Changes whenever a parse tree may change shape (a node is made, a chunk is parsed); never 0.
extern uint32_t treeShape;
void TreeShapeChanged();

// One parse unit: a tree that grows as text is loaded.
struct ScriptUnit {
    int32_t refs = 0;
    ParseNode* root = nullptr;
    ParseNode* top = nullptr;     // the node parsing started at (the root, or a function's block)
    ParseNode* cursor = nullptr;
    TokenCode previous = 1111;
    TokenCode expected = 1111;    // 1111: none
    int mode = 0;                 // 0 script, 1 function body
    void* hostData = nullptr;     // nodes come from the host's allocator when set
    bool released = false;
    bool failed = false;
};

ScriptUnit* NewUnit(int mode, void* hostData);  // count 0; null when memory runs out
void RetainUnit(ScriptUnit* unit);
void ReleaseUnit(ScriptUnit* unit);  // destroys the unit (and its own tree) at 0

// Parses [*cursor, end) into the unit: 1111, 700 (only with more) or 1000 (reported).
int ParseChunk(ScriptUnit* unit, const char** cursor, const char* end, bool more);
// Parses a whole text as the final chunk.
int ParseText(ScriptUnit* unit, const std::string& text);

ParseNode* NewNode(ScriptUnit* unit, TokenCode token, const char* text = nullptr, size_t len = 0);
void AppendChild(ParseNode* parent, ParseNode* child);
// Library-owned trees only; no recursion. During an evaluation a big tree is deleted over several slices.
void DeleteTree(ParseNode* node);

// Writes the subtree as source; returns the length written. Nothing when size <= 20.
size_t PrintNode(const ParseNode* node, char* buffer, size_t size);

// Deepest nesting the parser accepts; deeper input is a syntax error.
constexpr int kMaxNodeDepth = 1000;

}  // namespace qvn
