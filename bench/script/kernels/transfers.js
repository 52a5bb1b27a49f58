// constructors and prototype methods: a ledger of accounts moving money, with a history count per account
function Ledger() { this.accounts = new Array(); this.moves = 0; this.failed = 0 }
function Acct(owner, start) { this.owner = owner; this.balance = start; this.history = 0 }
function canPay(n) { return this.balance >= n }
function pay(n) { this.balance = this.balance - n; this.history = this.history + 1 }
function receive(n) { this.balance = this.balance + n; this.history = this.history + 1 }
Acct.prototype.canPay = canPay
Acct.prototype.pay = pay
Acct.prototype.receive = receive
function openAccount(owner, start) { var a = new Acct(owner, start); this.accounts[this.accounts.length] = a; return a }
function transfer(from, to, n) {
    var a = this.accounts[from];
    var b = this.accounts[to];
    if (!a.canPay(n)) { this.failed++; return false }
    a.pay(n);
    b.receive(n);
    this.moves++;
    return true
}
function total() {
    var t = 0;
    for (var i = 0; i < this.accounts.length; i++) t = t + this.accounts[i].balance;
    return t
}
Ledger.prototype.openAccount = openAccount
Ledger.prototype.transfer = transfer
Ledger.prototype.total = total
result = 0
for (r = 0; r < scale; r++) {
    var l = new Ledger();
    for (var i = 0; i < 40; i++) l.openAccount('owner' + i, 100 + i);
    for (var k = 0; k < 4000; k++) l.transfer((k * 7) % 40, (k * 13 + 5) % 40, k % 50);
    result = result + l.total() + l.moves + l.failed
}
