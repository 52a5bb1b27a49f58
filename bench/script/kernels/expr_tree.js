// a recursive tree: arithmetic expression trees built and evaluated by recursive functions
function Leaf(value) { this.op = 0; this.value = value }
function Operation(op, left, right) { this.op = op; this.left = left; this.right = right }
function make(depth, seed) {
    if (depth == 0) return new Leaf(seed % 10 + 1);
    return new Operation(seed % 3 + 1, make(depth - 1, (seed * 7 + 1) % 10007), make(depth - 1, (seed * 13 + 5) % 10007))
}
function evaluate(node) {
    if (node.op == 0) return node.value;
    var a = evaluate(node.left);
    var b = evaluate(node.right);
    if (node.op == 1) return (a + b) % 10007;
    if (node.op == 2) return (a - b + 10007) % 10007;
    return (a * b) % 10007
}
function size(node) {
    if (node.op == 0) return 1;
    return 1 + size(node.left) + size(node.right)
}
result = 0
for (r = 0; r < scale; r++) {
    tree = make(11, r + 1)
    result = result + evaluate(tree) + size(tree)
}
