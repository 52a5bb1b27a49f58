// recursion: partitions counted recursively, mutual recursion, a recursive power
function parts(n, k) {
    if (n == 0) return 1;
    if (n < 0 || k == 0) return 0;
    return parts(n - k, k) + parts(n, k - 1)
}
function isEven(n) { if (n == 0) return true; return isOdd(n - 1) }
function isOdd(n) { if (n == 0) return false; return isEven(n - 1) }
function power(b, e) {
    if (e == 0) return 1;
    var h = power(b, Math.floor(e / 2));
    if (e % 2 == 0) return (h * h) % 1000003;
    return (h * h * b) % 1000003
}
result = 0
for (r = 0; r < scale; r++) {
    result = result + parts(26, 6) % 1000;
    for (j = 0; j < 300; j++) if (isEven(j % 30 + r % 5)) result = result + 1;
    for (j = 0; j < 2000; j++) result = (result + power(j + 2, 1000 + j)) % 1000003
}
