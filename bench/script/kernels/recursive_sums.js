// recursion with locals: greatest common divisors, digit sums and a range summed by halves
function gcd(a, b) {
    if (b == 0) return a;
    var r = a % b;
    return gcd(b, r)
}
function digitSum(n) {
    if (n < 10) return n;
    var last = n % 10;
    var rest = Math.floor(n / 10);
    return last + digitSum(rest)
}
function rangeSum(lo, hi) {
    if (lo > hi) return 0;
    if (lo == hi) return lo;
    var mid = Math.floor((lo + hi) / 2);
    var left = rangeSum(lo, mid);
    var right = rangeSum(mid + 1, hi);
    return left + right
}
result = 0
for (r = 0; r < scale; r++) {
    for (i = 1; i < 400; i++) result = (result + gcd(i * 7919 + r, 1000 + i)) % 1000003;
    for (i = 0; i < 400; i++) result = (result + digitSum(i * 104729 + r)) % 1000003;
    result = (result + rangeSum(r, r + 3000)) % 1000003
}
