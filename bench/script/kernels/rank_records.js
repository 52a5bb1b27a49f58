// array indexing in loops: records ranked by a selection sort with a comparison function, then
// grouped with counts and a running total kept in arrays
function Entry(group, score) { this.group = group; this.score = score }
function better(a, b) {
    if (a.score != b.score) return a.score > b.score;
    return a.group < b.group;
}
function selectionSort(list, cmp) {
    for (var i = 0; i < list.length - 1; i++) {
        var best = i;
        for (var j = i + 1; j < list.length; j++) {
            if (cmp(list[j], list[best])) best = j;
        }
        if (best != i) {
            var t = list[i];
            list[i] = list[best];
            list[best] = t;
        }
    }
}
function groupTotals(list, groups) {
    var counts = new Array();
    var totals = new Array();
    for (var g = 0; g < groups; g++) { counts[g] = 0; totals[g] = 0 }
    for (var i = 0; i < list.length; i++) {
        var e = list[i];
        counts[e.group] = counts[e.group] + 1;
        totals[e.group] = totals[e.group] + e.score;
    }
    var best = 0;
    for (g = 1; g < groups; g++) if (totals[g] > totals[best]) best = g;
    return best * 1000 + counts[best];
}
result = 0;
for (var r = 0; r < scale; r++) {
    var list = new Array();
    var s = r + 3;
    for (var k = 0; k < 300; k++) {
        s = (s * 8121 + 28411) % 134456;
        list[k] = new Entry(s % 13, s % 500);
    }
    selectionSort(list, better);
    result = result + list[0].score + list[299].group + groupTotals(list, 13);
}
