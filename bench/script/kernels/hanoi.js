// recursive calls: moves of the towers of Hanoi counted recursively, and a recursive gcd
function moves(n, from, to, via) {
    if (n == 0) return 0;
    return moves(n - 1, from, via, to) + 1 + moves(n - 1, via, to, from)
}
function gcd(a, b) { if (b == 0) return a; return gcd(b, a % b) }
result = 0
for (r = 0; r < scale; r++) result = result + moves(12, 1, 3, 2) + gcd(r * 832040 + 514229, 317811 + r)
