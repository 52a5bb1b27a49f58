// recursion on numbers: ways to make change, the largest of an array by halves, an integer square root
// by bisection, a triangle number
function coinValue(c) {
    if (c == 1) return 1;
    if (c == 2) return 5;
    if (c == 3) return 10;
    return 25
}
function ways(amount, coin) {
    if (amount == 0) return 1;
    if (amount < 0 || coin == 0) return 0;
    return ways(amount - coinValue(coin), coin) + ways(amount, coin - 1)
}
function largest(a, lo, hi) {
    if (lo == hi) return a[lo];
    var mid = Math.floor((lo + hi) / 2);
    var left = largest(a, lo, mid);
    var right = largest(a, mid + 1, hi);
    if (left > right) return left;
    return right
}
function isqrt(n, lo, hi) {
    if (lo >= hi) return lo;
    var mid = Math.floor((lo + hi + 1) / 2);
    if (mid * mid > n) return isqrt(n, lo, mid - 1);
    return isqrt(n, mid, hi)
}
function triangle(n) { if (n <= 1) return n; return n + triangle(n - 1) }
var values = new Array();
for (var i = 0; i < 500; i++) values[i] = (i * 7919) % 1009;
result = 0
for (var r = 0; r < scale; r++) {
    result = result + ways(30 + r % 5, 4);
    for (var j = 0; j < 100; j++) result = result + largest(values, j, 499 - j % 50);
    for (var k = 1; k < 1500; k++) result = (result + isqrt(k * 37 + r, 0, k * 37 + r)) % 1000003;
    result = result + triangle(30)
}
