// array indexing in loops: a matrix product on flat arrays, rows as arrays of arrays, prefix sums
var n = 24;
function makeMatrix(n, seed) {
    var m = new Array(n * n);
    for (var i = 0; i < n * n; i++) m[i] = (i * seed + 3) % 17;
    return m
}
function multiply(a, b, n) {
    var c = new Array(n * n);
    for (var i = 0; i < n; i++)
        for (var j = 0; j < n; j++) {
            var s = 0;
            for (var k = 0; k < n; k++) s += a[i * n + k] * b[k * n + j];
            c[i * n + j] = s % 1009
        }
    return c
}
function rows(n) {
    var g = new Array(n);
    for (var i = 0; i < n; i++) {
        g[i] = new Array(n);
        for (var j = 0; j < n; j++) g[i][j] = (i + j) % 5
    }
    return g
}
function prefix(a) {
    var p = new Array(a.length + 1);
    p[0] = 0;
    for (var i = 0; i < a.length; i++) p[i + 1] = p[i] + a[i];
    return p
}
result = 0
for (var r = 0; r < scale; r++) {
    var a = makeMatrix(n, 5 + r % 3), b = makeMatrix(n, 7);
    var c = multiply(a, b, n);
    var g = rows(n);
    for (var i = 1; i < n; i++)
        for (var j = 1; j < n; j++) g[i][j] = (g[i - 1][j] + g[i][j - 1] + g[i][j]) % 1000;
    var p = prefix(c);
    result = (result + p[p.length - 1] + g[n - 1][n - 1]) % 1000003
}
