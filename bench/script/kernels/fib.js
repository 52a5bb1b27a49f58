// recursive calls
function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) }
result = 0
for (r = 0; r < scale; r++) result = result + fib(22)
