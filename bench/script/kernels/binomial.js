// recursive calls: binomial coefficients by Pascal's rule and a recursive sum of digits
function binom(n, k) {
    if (k == 0 || k == n) return 1;
    return binom(n - 1, k - 1) + binom(n - 1, k)
}
function digits(n) { if (n < 10) return n; return n % 10 + digits(Math.floor(n / 10)) }
result = 0
for (r = 0; r < scale; r++) result = result + binom(16, 8) + digits(r * 7919 + 123456789)
