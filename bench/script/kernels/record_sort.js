// a comparator sort: a merge sort written in script over records, ordered by a comparison function
function Rec(key, tie) { this.key = key; this.tie = tie }
function before(a, b) {
    if (a.key != b.key) return a.key < b.key;
    return a.tie <= b.tie
}
function mergeSort(a, tmp, lo, hi, cmp) {
    if (hi - lo < 2) return;
    var mid = Math.floor((lo + hi) / 2);
    mergeSort(a, tmp, lo, mid, cmp);
    mergeSort(a, tmp, mid, hi, cmp);
    var i = lo;
    var j = mid;
    var k = lo;
    while (i < mid && j < hi) {
        if (cmp(a[i], a[j])) { tmp[k] = a[i]; i++ } else { tmp[k] = a[j]; j++ }
        k++
    }
    while (i < mid) { tmp[k] = a[i]; i++; k++ }
    while (j < hi) { tmp[k] = a[j]; j++; k++ }
    for (k = lo; k < hi; k++) a[k] = tmp[k]
}
result = 0
for (r = 0; r < scale; r++) {
    var a = new Array();
    var tmp = new Array();
    var x = r + 11;
    for (var i = 0; i < 3000; i++) { x = (x * 75 + 74) % 65537; a[i] = new Rec(x % 200, i) }
    mergeSort(a, tmp, 0, 3000, before);
    var ok = 0;
    for (i = 1; i < 3000; i++) if (before(a[i - 1], a[i])) ok++;
    result = result + ok + a[0].key + a[2999].tie
}
