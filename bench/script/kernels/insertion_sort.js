// an insertion sort of records by a comparison function over two fields
function Item(a, b) { this.a = a; this.b = b }
function compare(x, y) { if (x.a != y.a) return x.a - y.a; return y.b - x.b }
function sort(list, n, cmp) {
    var i;
    var j;
    var v;
    for (i = 1; i < n; i++) {
        v = list[i];
        j = i - 1;
        while (j >= 0 && cmp(list[j], v) > 0) { list[j + 1] = list[j]; j-- }
        list[j + 1] = v
    }
    return list
}
result = 0
for (r = 0; r < scale; r++) {
    items = new Array()
    s = r + 5
    for (k = 0; k < 400; k++) { s = (s * 1103 + 12345) % 32749; items[k] = new Item(s % 50, s % 977) }
    sorted = sort(items, 400, compare)
    result = result + sorted[0].a + sorted[399].b + sorted[200].a
}
