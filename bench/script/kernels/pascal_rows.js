// array indexing in loops: rows of Pascal's triangle built from the row above, summed by columns
function triangle(n) {
    var rows = new Array(n);
    rows[0] = new Array(1);
    rows[0][0] = 1;
    for (var i = 1; i < n; i++) {
        rows[i] = new Array(i + 1);
        rows[i][0] = 1;
        rows[i][i] = 1;
        for (var j = 1; j < i; j++) rows[i][j] = (rows[i - 1][j - 1] + rows[i - 1][j]) % 1000;
    }
    return rows
}
function columnSums(rows) {
    var sums = new Array();
    for (var i = 0; i < rows.length; i++) sums[i] = 0;
    for (var i = 0; i < rows.length; i++)
        for (var j = 0; j < rows[i].length; j++) sums[j] += rows[i][j];
    return sums
}
result = 0
for (var r = 0; r < scale; r++) {
    var s = columnSums(triangle(40 + r % 5));
    for (var k = 0; k < s.length; k++) result = (result + s[k] * (k + 1)) % 1000003
}
