// a recursive tree: a complete binary tree built by a constructor, counted, mirrored and searched
function Node(v, l, r) { this.value = v; this.left = l; this.right = r }
function build(depth, v) {
    if (depth == 0) return null;
    return new Node(v, build(depth - 1, v * 2), build(depth - 1, v * 2 + 1))
}
function count(n) { if (n == null) return 0; return 1 + count(n.left) + count(n.right) }
function mirror(n) {
    if (n == null) return null;
    var t = n.left;
    n.left = mirror(n.right);
    n.right = mirror(t);
    return n
}
function leftmost(n) { if (n.left == null) return n.value; return leftmost(n.left) }
function find(n, v) {
    if (n == null) return false;
    if (n.value == v) return true;
    return find(n.left, v) || find(n.right, v)
}
result = 0
for (r = 0; r < scale; r++) {
    var t = build(12, 1);
    result = result + count(t) + leftmost(mirror(t));
    if (find(t, 300 + r)) result = result + 1
}
