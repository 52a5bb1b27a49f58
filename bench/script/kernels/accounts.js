// objects made by a constructor, methods on its prototype: bank accounts with interest
function Account(id, balance) { this.id = id; this.balance = balance; this.rate = (id % 4) / 100 }
function deposit(amount) { this.balance = this.balance + amount; return this.balance }
function withdraw(amount) { if (amount > this.balance) return 0; this.balance = this.balance - amount; return amount }
function interest() { return this.balance * this.rate }
Account.prototype.deposit = deposit
Account.prototype.withdraw = withdraw
Account.prototype.interest = interest
function bank(n, days) {
    var list = new Array();
    var i;
    var d;
    var sum = 0;
    for (i = 0; i < n; i++) list[i] = new Account(i, 100 + i);
    for (d = 0; d < days; d++)
        for (i = 0; i < n; i++) {
            list[i].deposit(d % 13);
            sum = sum + list[i].withdraw((i + d) % 50);
            list[i].deposit(list[i].interest() / 10)
        }
    return Math.floor(sum + list[n - 1].balance)
}
result = 0
for (r = 0; r < scale; r++) result = result + bank(150, 40)
