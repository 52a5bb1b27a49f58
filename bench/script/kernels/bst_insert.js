// a recursive tree: a binary search tree of node objects, inserted, searched and walked recursively
function TreeNode(key) { this.key = key; this.left = null; this.right = null }
function insert(node, key) {
    if (node == null) return new TreeNode(key);
    if (key < node.key) node.left = insert(node.left, key);
    else if (key > node.key) node.right = insert(node.right, key);
    return node
}
function contains(node, key) {
    if (node == null) return false;
    if (key == node.key) return true;
    return key < node.key ? contains(node.left, key) : contains(node.right, key)
}
function sumDepths(node, depth) {
    if (node == null) return 0;
    return depth + sumDepths(node.left, depth + 1) + sumDepths(node.right, depth + 1)
}
result = 0
for (var r = 0; r < scale; r++) {
    var root = null;
    for (var i = 0; i < 600; i++) root = insert(root, (i * 7919 + r * 31) % 2003);
    var found = 0;
    for (var i = 0; i < 600; i++) if (contains(root, i * 3)) found++;
    result = (result + found + sumDepths(root, 0)) % 1000003
}
