// Script units and the nodes of their parse trees.
#include "Parser.h"

#include "Engine.h"

#include <cstring>
#include <new>
#include <vector>

namespace qvn {

uint32_t treeShape = 1;

void TreeShapeChanged() {
    if (++treeShape == 0) treeShape = 1;
}

ParseNode* NewNode(ScriptUnit* unit, TokenCode token, const char* text, size_t len) {
    TreeShapeChanged();
    ParseNode* node = nullptr;
    char* copy = nullptr;
    if (unit->hostData) {
        JS_AllocCallback alloc = Lib().callbacks.alloc;
        void* memory = alloc ? alloc(unit->hostData, sizeof(ParseNode)) : nullptr;
        if (!memory) return nullptr;
        node = new (memory) ParseNode;
        if (text) {
            copy = static_cast<char*>(alloc(unit->hostData, len + 1));
            if (!copy) return nullptr;
        }
    } else {
        // The node and its text in one block: a big tree deleted leaves no crowd of small blocks, which
        // the allocator would sort all at once at its next large request.
        node = new (::operator new(sizeof(ParseNode) + (text ? len + 1 : 0))) ParseNode;
        if (text) copy = reinterpret_cast<char*>(node + 1);
    }
    node->token = token;
    if (copy) {
        std::memcpy(copy, text, len);
        copy[len] = '\0';
        node->text = copy;
        node->length = static_cast<uint32_t>(len);
    }
    return node;
}

void AppendChild(ParseNode* parent, ParseNode* child) {
    parent->children.Append(child);
    child->parent = parent;
    ++parent->count;
}

namespace {

// Nodes of a tree still to be deleted, as a value waiting for destruction (see DeferDestruction): its
// destruction deletes a share of them and leaves the rest to another such value, so that a big tree
// released during an evaluation is deleted a share of each slice at a time. Each node held stands for
// itself, its children and the siblings after it, so that a node with many children costs no more
// than any other; the node a tree is deleted from is in no list (no siblings).
class TreeRemains : public WorkInTurn {
public:
    explicit TreeRemains(std::vector<ParseNode*> nodes) : nodes(std::move(nodes)) {}
    ~TreeRemains() override {
        size_t deleted = 0;
        for (; deleted < kNodesAtOnce && !nodes.empty(); ++deleted) {
            ParseNode* n = nodes.back();
            nodes.pop_back();
            if (ParseNode* sibling = n->Next()) nodes.push_back(sibling);
            if (ParseNode* child = n->First()) nodes.push_back(child);
            n->~ParseNode();
            ::operator delete(n);
        }
        textWork += deleted * kTextBytesPerValue;
        if (!nodes.empty()) Discard(new TreeRemains(std::move(nodes)));
    }

private:
    static constexpr size_t kNodesAtOnce = 64;
    std::vector<ParseNode*> nodes;
};

}  // namespace

void DeleteTree(ParseNode* node) {
    if (node) Discard(new TreeRemains({node}));
}

ScriptUnit* NewUnit(int mode, void* hostData) {
    auto* unit = new ScriptUnit;
    unit->mode = mode;
    unit->hostData = hostData;
    unit->root = NewNode(unit, NodeRoot);
    if (!unit->root) {
        delete unit;
        return nullptr;
    }
    unit->top = unit->cursor = unit->root;
    return unit;
}

void RetainUnit(ScriptUnit* unit) {
    if (unit) ++unit->refs;
}

void ReleaseUnit(ScriptUnit* unit) {
    if (!unit || --unit->refs > 0) return;
    if (!unit->hostData) DeleteTree(unit->root);
    delete unit;
}

}  // namespace qvn
