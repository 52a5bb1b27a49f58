// constructors and prototype methods: vectors that add, scale and measure, accounts with deposits
function Vec(x, y) { this.x = x; this.y = y }
function vadd(o) { return new Vec(this.x + o.x, this.y + o.y) }
function vscale(k) { this.x = this.x * k; this.y = this.y * k; return this }
function vdot(o) { return this.x * o.x + this.y * o.y }
Vec.prototype.add = vadd
Vec.prototype.scale = vscale
Vec.prototype.dot = vdot
function Account(id) { this.id = id; this.balance = 0; this.count = 0 }
function deposit(n) { this.balance = this.balance + n; this.count++ }
function withdraw(n) {
    if (n > this.balance) return false;
    this.balance = this.balance - n;
    this.count++;
    return true
}
Account.prototype.deposit = deposit
Account.prototype.withdraw = withdraw
result = 0
for (r = 0; r < scale; r++) {
    var acc = new Array();
    for (var i = 0; i < 50; i++) acc[i] = new Account(i);
    var sum = new Vec(0, 0);
    for (var s = 0; s < 1000; s++) {
        var v = new Vec(s % 7, s % 5);
        sum = sum.add(v);
        if (s % 100 == 0) sum.scale(0.5);
        result = result + v.dot(sum) % 3;
        acc[s % 50].deposit(s % 13);
        if (!acc[(s * 7) % 50].withdraw(5)) result = result + 1
    }
    for (i = 0; i < 50; i++) result = result + acc[i].balance + acc[i].count
}
