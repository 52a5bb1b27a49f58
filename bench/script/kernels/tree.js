// building binary trees recursively and walking them
function Node(left, right) { this.left = left; this.right = right }
function build(depth) {
    if (depth == 0) return new Node(null, null);
    return new Node(build(depth - 1), build(depth - 1))
}
function count(node) {
    if (node.left == null) return 1;
    return 1 + count(node.left) + count(node.right)
}
result = 0
for (r = 0; r < scale; r++) result = result + count(build(12))
