// array indexing in loops: the longest common subsequence of two arrays over a table kept as rows
function lcs(a, b) {
    var n = a.length, m = b.length;
    var dp = new Array(n + 1);
    for (var i = 0; i <= n; i++) {
        dp[i] = new Array(m + 1);
        for (var j = 0; j <= m; j++) dp[i][j] = 0;
    }
    for (var i = 1; i <= n; i++)
        for (var j = 1; j <= m; j++) {
            if (a[i - 1] == b[j - 1]) dp[i][j] = dp[i - 1][j - 1] + 1;
            else dp[i][j] = dp[i - 1][j] > dp[i][j - 1] ? dp[i - 1][j] : dp[i][j - 1];
        }
    return dp[n][m]
}
result = 0
for (var r = 0; r < scale; r++) {
    var a = new Array(), b = new Array();
    for (var i = 0; i < 60; i++) { a[i] = (i * 7 + r) % 5; b[i] = (i * 11 + 3) % 5 }
    result = (result + lcs(a, b)) % 1000003
}
