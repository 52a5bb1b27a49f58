// array indexing in loops: a 0/1 knapsack over a table of one row, and the longest rising run
function knapsack(weights, values, cap) {
    var best = new Array(cap + 1);
    for (var c = 0; c <= cap; c++) best[c] = 0;
    for (var i = 0; i < weights.length; i++) {
        var w = weights[i], v = values[i];
        for (var c = cap; c >= w; c--) {
            var take = best[c - w] + v;
            if (take > best[c]) best[c] = take;
        }
    }
    return best[cap]
}
function longestRise(a) {
    var best = 0, run = 1;
    for (var i = 1; i < a.length; i++) {
        if (a[i] > a[i - 1]) run++;
        else run = 1;
        if (run > best) best = run;
    }
    return best
}
result = 0
for (var r = 0; r < scale; r++) {
    var ws = new Array(), vs = new Array();
    for (var i = 0; i < 30; i++) { ws[i] = 3 + (i * 7 + r) % 17; vs[i] = 10 + (i * 13) % 29 }
    result = (result + knapsack(ws, vs, 200) + longestRise(vs)) % 1000003
}
