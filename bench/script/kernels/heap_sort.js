// a heap sort written in script, ordering records by a comparison function over two fields
function Item(weight, id) { this.weight = weight; this.id = id }
function heavier(a, b) {
    if (a.weight != b.weight) return a.weight - b.weight;
    return a.id - b.id
}
function sift(heap, start, end, cmp) {
    var root = start;
    var child;
    var t;
    while (root * 2 + 1 <= end) {
        child = root * 2 + 1;
        if (child + 1 <= end && cmp(heap[child], heap[child + 1]) < 0) child = child + 1;
        if (cmp(heap[root], heap[child]) >= 0) return 0;
        t = heap[root]; heap[root] = heap[child]; heap[child] = t;
        root = child
    }
    return 0
}
function heapSort(heap, n, cmp) {
    var start;
    var end;
    var t;
    for (start = (n - 2) >> 1; start >= 0; start--) sift(heap, start, n - 1, cmp);
    for (end = n - 1; end > 0; end--) {
        t = heap[end]; heap[end] = heap[0]; heap[0] = t;
        sift(heap, 0, end - 1, cmp)
    }
    return heap
}
result = 0
for (r = 0; r < scale; r++) {
    items = new Array()
    x = r + 7
    for (k = 0; k < 2000; k++) { x = (x * 69069 + 3) % 4096; items[k] = new Item(x % 300, k) }
    heapSort(items, 2000, heavier)
    ordered = 0
    for (k = 1; k < 2000; k++) if (heavier(items[k - 1], items[k]) < 0) ordered++
    result = result + ordered + items[0].weight + items[1999].id % 100
}
