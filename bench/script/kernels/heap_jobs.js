// a comparator passed to a binary heap: records pushed and popped in order
function byCost(a, b) { if (a.cost != b.cost) return a.cost - b.cost; return a.id - b.id }
function Heap(less) { this.items = new Array(); this.size = 0; this.less = less }
Heap.prototype.push = heapPush;
function heapPush(v) {
    var a = this.items, i = this.size;
    this.size = i + 1;
    a[i] = v;
    while (i > 0) {
        var parent = Math.floor((i - 1) / 2);
        if (this.less(a[i], a[parent]) >= 0) break;
        var t = a[i]; a[i] = a[parent]; a[parent] = t;
        i = parent
    }
}
Heap.prototype.pop = heapPop;
function heapPop() {
    var a = this.items, top = a[0];
    this.size = this.size - 1;
    a[0] = a[this.size];
    var i = 0;
    while (true) {
        var l = 2 * i + 1, rr = l + 1, m = i;
        if (l < this.size && this.less(a[l], a[m]) < 0) m = l;
        if (rr < this.size && this.less(a[rr], a[m]) < 0) m = rr;
        if (m == i) break;
        var t = a[i]; a[i] = a[m]; a[m] = t;
        i = m
    }
    return top
}
function Job(id, cost) { this.id = id; this.cost = cost }
result = 0
for (var r = 0; r < scale; r++) {
    var h = new Heap(byCost);
    for (var i = 0; i < 400; i++) h.push(new Job(i, (i * 37 + r) % 101));
    var last = -1;
    while (h.size > 0) {
        var j = h.pop();
        if (j.cost >= last) result = result + 1;
        last = j.cost;
        result = (result + j.id) % 1000003
    }
}
