// recursion: Collatz lengths counted recursively, a recursive sum of digits and a recursive integer square root
function collatz(n) {
    if (n == 1) return 0;
    if (n % 2 == 0) return 1 + collatz(n / 2);
    return 1 + collatz(3 * n + 1)
}
function digits(n) { return n < 10 ? n : digits(Math.floor(n / 10)) + n % 10 }
function isqrt(n, lo, hi) {
    if (lo >= hi) return lo;
    var mid = Math.floor((lo + hi + 1) / 2);
    if (mid * mid <= n) return isqrt(n, mid, hi);
    return isqrt(n, lo, mid - 1)
}
result = 0
for (var r = 0; r < scale; r++) {
    for (var i = 1; i < 2000; i++) result = result + collatz(i % 20 + 1);
    for (var i = 0; i < 1500; i++) result = result + digits(i * 104729 + r) + isqrt(i * 37, 0, i * 37);
    result = result % 1000003
}
