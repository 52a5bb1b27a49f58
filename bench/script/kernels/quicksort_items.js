// a quicksort of records by a comparator given as an argument
function Item(name, price, qty) { this.name = name; this.price = price; this.qty = qty }
function byPrice(a, b) { return a.price - b.price }
function byValue(a, b) { return a.price * a.qty - b.price * b.qty }
function quicksort(a, lo, hi, cmp) {
    if (lo >= hi) return;
    var pivot = a[Math.floor((lo + hi) / 2)], i = lo, j = hi;
    while (i <= j) {
        while (cmp(a[i], pivot) < 0) i++;
        while (cmp(a[j], pivot) > 0) j--;
        if (i <= j) { var t = a[i]; a[i] = a[j]; a[j] = t; i++; j-- }
    }
    quicksort(a, lo, j, cmp);
    quicksort(a, i, hi, cmp)
}
result = 0
for (var r = 0; r < scale; r++) {
    var items = new Array();
    for (var i = 0; i < 300; i++) items[i] = new Item("item" + i, (i * 7919 + r) % 997, 1 + i % 9);
    quicksort(items, 0, items.length - 1, byPrice);
    result = result + items[0].price + items[299].price;
    quicksort(items, 0, items.length - 1, byValue);
    result = (result + items[150].price * items[150].qty) % 1000003
}
