// a recursive tree: expression trees built from node objects, evaluated, counted and measured recursively
function Node(op, left, right, value) { this.op = op; this.left = left; this.right = right; this.value = value }
function build(depth, seed) {
    if (depth == 0) return new Node("n", null, null, seed % 10 + 1);
    var op = seed % 3 == 0 ? "+" : (seed % 3 == 1 ? "*" : "-");
    return new Node(op, build(depth - 1, seed * 3 + 1), build(depth - 1, seed * 5 + 2), 0)
}
function evaluate(t) {
    if (t.op == "n") return t.value;
    var a = evaluate(t.left), b = evaluate(t.right);
    if (t.op == "+") return (a + b) % 10007;
    if (t.op == "*") return (a * b) % 10007;
    return (a - b + 10007) % 10007
}
function count(t) { if (t == null) return 0; return 1 + count(t.left) + count(t.right) }
function height(t) {
    if (t == null) return 0;
    var l = height(t.left), r = height(t.right);
    return 1 + (l > r ? l : r)
}
result = 0
for (var r = 0; r < scale; r++) {
    var t = build(10, r);
    result = (result + evaluate(t) + count(t) + height(t)) % 1000003
}
