// constructors and prototype methods: a ring queue and a stack over arrays, a counter map
function Queue(cap) { this.items = new Array(); this.head = 0; this.tail = 0; this.size = 0; this.cap = cap }
function qput(v) {
    if (this.size == this.cap) return false;
    this.items[this.tail] = v;
    this.tail = (this.tail + 1) % this.cap;
    this.size++;
    return true
}
function qtake() {
    var v = this.items[this.head];
    this.head = (this.head + 1) % this.cap;
    this.size--;
    return v
}
function qempty() { return this.size == 0 }
Queue.prototype.put = qput
Queue.prototype.take = qtake
Queue.prototype.empty = qempty
function Stack() { this.items = new Array(); this.top = 0 }
function spush(v) { this.items[this.top] = v; this.top++ }
function spop() { this.top--; return this.items[this.top] }
Stack.prototype.push = spush
Stack.prototype.pop = spop
result = 0
for (r = 0; r < scale; r++) {
    var q = new Queue(64);
    var st = new Stack();
    for (var i = 0; i < 3000; i++) {
        if (!q.put(i + r)) { while (!q.empty()) st.push(q.take()) }
        if (st.top > 100) result = result + st.pop() % 7
    }
    while (!q.empty()) result = result + q.take() % 3
}
