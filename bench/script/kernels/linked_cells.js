// a linked list of nodes: built, reversed in place, summed recursively and filtered
function Cell(v, next) { this.v = v; this.next = next }
function sumList(c) { if (c == null) return 0; return c.v + sumList(c.next) }
function reverse(c) {
    var prev = null;
    while (c != null) { var n = c.next; c.next = prev; prev = c; c = n }
    return prev
}
function evens(c) {
    if (c == null) return null;
    if (c.v % 2 == 0) return new Cell(c.v, evens(c.next));
    return evens(c.next)
}
result = 0
for (r = 0; r < scale; r++) {
    var list = null;
    for (var i = 0; i < 30; i++) list = new Cell(i * r % 1000, list);
    list = reverse(list);
    result = result + sumList(list) % 1000 + sumList(evens(list)) % 100
}
