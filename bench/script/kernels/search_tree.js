// a binary search tree built and walked by recursive functions
function TreeNode(key) { this.key = key; this.left = null; this.right = null }
function insert(node, key) {
    if (node == null) return new TreeNode(key);
    if (key < node.key) node.left = insert(node.left, key);
    else node.right = insert(node.right, key);
    return node
}
function depth(node) {
    if (node == null) return 0;
    var l = depth(node.left);
    var r = depth(node.right);
    return 1 + (l > r ? l : r)
}
function total(node) {
    if (node == null) return 0;
    return node.key + total(node.left) + total(node.right)
}
result = 0
for (r = 0; r < scale; r++) {
    root = null
    x = r + 3
    for (k = 0; k < 2000; k++) { x = (x * 69069 + 11) % 65536; root = insert(root, x) }
    result = result + depth(root) + total(root) % 1000
}
