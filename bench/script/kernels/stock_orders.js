// constructors with methods on the prototype: a stock of items with orders booked against it
function Item(code, count, price) { this.code = code; this.count = count; this.price = price }
Item.prototype.take = takeItem;
function takeItem(n) { if (n > this.count) return false; this.count -= n; return true }
Item.prototype.value = itemValue;
function itemValue() { return this.count * this.price }
function Stock() { this.items = new Array(); this.failed = 0 }
Stock.prototype.add = addItem;
function addItem(code, count, price) { this.items[this.items.length] = new Item(code, count, price) }
Stock.prototype.order = orderItem;
function orderItem(index, n) {
    var item = this.items[index % this.items.length];
    if (!item.take(n)) { this.failed++; item.count += 50 }
}
Stock.prototype.total = stockTotal;
function stockTotal() {
    var sum = 0;
    for (var i = 0; i < this.items.length; i++) sum += this.items[i].value();
    return sum
}
result = 0
for (var r = 0; r < scale; r++) {
    var s = new Stock();
    for (var i = 0; i < 50; i++) s.add("c" + i, 20 + i % 30, 1 + i % 7);
    for (var k = 0; k < 2000; k++) s.order(k * 13 + r, 1 + k % 9);
    result = (result + s.total() + s.failed) % 1000003
}
