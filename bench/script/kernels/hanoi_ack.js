// recursion: towers of Hanoi counted, a small Ackermann, Euclid's gcd, a two-argument recursion
function hanoi(n, from, to, via) {
    if (n == 0) return 0;
    return hanoi(n - 1, from, via, to) + 1 + hanoi(n - 1, via, to, from)
}
function ack(m, n) {
    if (m == 0) return n + 1;
    if (n == 0) return ack(m - 1, 1);
    return ack(m - 1, ack(m, n - 1))
}
function gcd(a, b) { if (b == 0) return a; return gcd(b, a % b) }
function binom(n, k) {
    if (k == 0 || k == n) return 1;
    return binom(n - 1, k - 1) + binom(n - 1, k)
}
result = 0
for (var r = 0; r < scale; r++) {
    result = result + hanoi(14, 1, 3, 2);
    result = result + ack(2, 12 + r % 3);
    var g = 0;
    for (var i = 1; i < 3000; i++) g = g + gcd(i * 7919, 104729 + r);
    result = (result + g + binom(16, 7)) % 1000003
}
