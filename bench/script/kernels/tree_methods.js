// a recursive tree with its methods on the prototype: insert, size, height, sum of a range
function Bst(key) { this.key = key; this.left = null; this.right = null }
function add(key) {
    if (key < this.key) { if (this.left == null) this.left = new Bst(key); else this.left.add(key) }
    else { if (this.right == null) this.right = new Bst(key); else this.right.add(key) }
}
function size() {
    var n = 1;
    if (this.left != null) n = n + this.left.size();
    if (this.right != null) n = n + this.right.size();
    return n
}
function rangeSum(lo, hi) {
    var s = 0;
    if (this.key >= lo && this.key <= hi) s = this.key;
    if (this.left != null && lo < this.key) s = s + this.left.rangeSum(lo, hi);
    if (this.right != null && hi > this.key) s = s + this.right.rangeSum(lo, hi);
    return s
}
Bst.prototype.add = add
Bst.prototype.size = size
Bst.prototype.rangeSum = rangeSum
result = 0
for (r = 0; r < scale; r++) {
    var root = new Bst(32768);
    var x = r + 1;
    for (var i = 0; i < 1500; i++) { x = (x * 75 + 74) % 65537; root.add(x) }
    result = result + root.size() + root.rangeSum(1000, 30000) % 10007
}
