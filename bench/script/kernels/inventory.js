// objects made by a constructor, methods on its prototype: stock items taken and restocked
function Item(name, count, price) { this.name = name; this.count = count; this.price = price; this.sold = 0 }
function take(n) { if (n > this.count) n = this.count; this.count = this.count - n; this.sold = this.sold + n; return n * this.price }
function restock(min, n) { if (this.count < min) this.count = this.count + n; return this.count }
function worth() { return this.count * this.price }
Item.prototype.take = take
Item.prototype.restock = restock
Item.prototype.worth = worth
function trade(days) {
    var stock = new Array();
    var i;
    var d;
    var income = 0;
    for (i = 0; i < 100; i++) stock[i] = new Item('item' + i, 20 + i % 7, 1 + i % 5);
    for (d = 0; d < days; d++)
        for (i = 0; i < 100; i++) {
            income = income + stock[i].take((i * 7 + d) % 9);
            stock[i].restock(5, 30)
        }
    var total = 0;
    for (i = 0; i < 100; i++) total = total + stock[i].worth() + stock[i].sold;
    return income + total
}
result = 0
for (r = 0; r < scale; r++) result = result + trade(50)
