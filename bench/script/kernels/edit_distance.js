// array indexing in loops: an edit distance table and a knapsack table
function distance(a, b) {
    var n = a.length;
    var m = b.length;
    var prev = new Array();
    var cur = new Array();
    var i;
    var j;
    for (j = 0; j <= m; j++) prev[j] = j;
    for (i = 1; i <= n; i++) {
        cur[0] = i;
        for (j = 1; j <= m; j++) {
            var cost = a.charAt(i - 1) == b.charAt(j - 1) ? 0 : 1;
            var best = prev[j] + 1;
            if (cur[j - 1] + 1 < best) best = cur[j - 1] + 1;
            if (prev[j - 1] + cost < best) best = prev[j - 1] + cost;
            cur[j] = best
        }
        for (j = 0; j <= m; j++) prev[j] = cur[j]
    }
    return prev[m]
}
function knapsack(weights, values, cap) {
    var best = new Array();
    var c;
    var k;
    for (c = 0; c <= cap; c++) best[c] = 0;
    for (k = 0; k < weights.length; k++)
        for (c = cap; c >= weights[k]; c--)
            if (best[c - weights[k]] + values[k] > best[c]) best[c] = best[c - weights[k]] + values[k];
    return best[cap]
}
var w = new Array();
var v = new Array();
for (i = 0; i < 60; i++) { w[i] = (i * 7) % 23 + 1; v[i] = (i * 13) % 31 + 1 }
result = 0
for (r = 0; r < scale; r++) {
    result = result + distance('kitten sitting on the mat with a hat', 'sitting kitten at the hat with a mat') + r;
    result = result + knapsack(w, v, 500 + r)
}
