// array indexing in loops: a matrix product over matrices kept as arrays of rows
function makeRows(n, seed) {
    var m = new Array(n);
    for (var i = 0; i < n; i++) {
        m[i] = new Array(n);
        for (var j = 0; j < n; j++) m[i][j] = (i * seed + j) % 7;
    }
    return m
}
function mul(a, b, n) {
    var c = new Array(n);
    for (var i = 0; i < n; i++) {
        c[i] = new Array(n);
        for (var j = 0; j < n; j++) {
            var s = 0;
            for (var k = 0; k < n; k++) s += a[i][k] * b[k][j];
            c[i][j] = s % 1009
        }
    }
    return c
}
result = 0
for (var r = 0; r < scale; r++) {
    var c = mul(makeRows(20, 3 + r % 4), makeRows(20, 5), 20);
    result = (result + c[3][4] + c[19][19]) % 1000003
}
