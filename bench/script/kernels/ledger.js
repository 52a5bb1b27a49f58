// constructors and prototype methods whose bodies hold statements: a ledger of entries with a balance
function Entry(amount, kind) { this.amount = amount; this.kind = kind; this.done = false }
function Ledger(limit) { this.entries = new Array(); this.count = 0; this.balance = 0; this.limit = limit; this.rejected = 0 }
function record(amount, kind) {
    if (this.count >= this.limit) { this.rejected++; return false }
    var e = new Entry(amount, kind);
    this.entries[this.count] = e;
    this.count++;
    if (kind == 1) this.balance = this.balance + amount;
    else this.balance = this.balance - amount;
    return true
}
function settle(k) {
    var e = this.entries[k];
    if (e.done) return 0;
    e.done = true;
    return e.amount
}
function reset() { this.count = 0; this.balance = 0 }
Ledger.prototype.record = record
Ledger.prototype.settle = settle
Ledger.prototype.reset = reset
result = 0
for (r = 0; r < scale; r++) {
    var book = new Ledger(500);
    for (var i = 0; i < 2000; i++) {
        if (!book.record(i % 17 + 1, i % 3)) {
            for (var k = 0; k < book.count; k = k + 7) result = result + book.settle(k);
            book.reset()
        }
    }
    result = result + book.balance + book.rejected
}
