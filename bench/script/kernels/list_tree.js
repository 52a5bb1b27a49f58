// a recursive tree: a trie-like tree of nodes with child lists, built and summed recursively
function Branch(value) { this.value = value; this.first = null; this.second = null; this.third = null }
function grow(depth, value) {
    var b = new Branch(value);
    if (depth > 0) {
        b.first = grow(depth - 1, value * 3);
        b.second = grow(depth - 1, value * 3 + 1);
        if (depth % 2 == 0) b.third = grow(depth - 1, value * 3 + 2)
    }
    return b
}
function sum(b) {
    if (b == null) return 0;
    return b.value % 100 + sum(b.first) + sum(b.second) + sum(b.third)
}
result = 0
for (r = 0; r < scale; r++) result = result + sum(grow(8, r))
