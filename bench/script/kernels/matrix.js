// products of square matrices held in flat arrays, with element reads and writes in nested loops
function multiply(a, b, c, n) {
    var i;
    var j;
    var k;
    var s;
    for (i = 0; i < n; i++)
        for (j = 0; j < n; j++) {
            s = 0;
            for (k = 0; k < n; k++) s = s + a[i * n + k] * b[k * n + j];
            c[i * n + j] = s % 1009
        }
    return c
}
function fill(n, seed) {
    var m = new Array();
    var i;
    for (i = 0; i < n * n; i++) { seed = (seed * 31 + 7) % 1013; m[i] = seed % 10 }
    return m
}
result = 0
for (r = 0; r < scale; r++) {
    a = fill(24, r + 1)
    b = fill(24, r + 2)
    c = multiply(a, b, new Array(), 24)
    c = multiply(c, a, b, 24)
    result = result + c[0] + c[300] + c[575]
}
