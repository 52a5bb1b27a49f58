// an event queue kept in order by a binary search with a comparator held on the queue; events taken
// from the front as they are due
function Event(time, kind) { this.time = time; this.kind = kind }
function earlier(a, b) {
    if (a.time < b.time) return -1;
    if (a.time > b.time) return 1;
    return a.kind - b.kind
}
function Queue(cmp) { this.items = new Array(); this.count = 0; this.cmp = cmp }
Queue.prototype.add = queueAdd;
function queueAdd(e) {
    var lo = 0, hi = this.count, items = this.items;
    while (lo < hi) {
        var mid = Math.floor((lo + hi) / 2);
        if (this.cmp(items[mid], e) <= 0) lo = mid + 1;
        else hi = mid
    }
    for (var k = this.count; k > lo; k--) items[k] = items[k - 1];
    items[lo] = e;
    this.count = this.count + 1
}
Queue.prototype.take = queueTake;
function queueTake() {
    var items = this.items, first = items[0];
    for (var k = 1; k < this.count; k++) items[k - 1] = items[k];
    this.count = this.count - 1;
    return first
}
result = 0
for (var r = 0; r < scale; r++) {
    var q = new Queue(earlier);
    var t = r;
    for (var i = 0; i < 300; i++) {
        t = (t * 61 + 17) % 1009;
        q.add(new Event(t, i % 3));
        if (i % 4 == 3) {
            var e = q.take();
            result = (result + e.time * 3 + e.kind) % 1000003
        }
    }
    while (q.count > 0) {
        var last = q.take();
        result = (result + last.time) % 1000003
    }
}
