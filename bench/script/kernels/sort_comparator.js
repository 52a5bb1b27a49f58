// a quicksort written in script, ordering by a comparison function (it recurses into the smaller part
// and loops over the larger one, so that shallow call stacks suffice)
function less(a, b) { return a < b }
function quicksort(a, lo, hi, cmp) {
    var i;
    var j;
    var p;
    var t;
    while (lo < hi) {
        i = lo;
        j = hi;
        p = a[(lo + hi) >> 1];
        while (i <= j) {
            while (cmp(a[i], p)) i++;
            while (cmp(p, a[j])) j--;
            if (i <= j) { t = a[i]; a[i] = a[j]; a[j] = t; i++; j-- }
        }
        if (j - lo < hi - i) { quicksort(a, lo, j, cmp); lo = i } else { quicksort(a, i, hi, cmp); hi = j }
    }
    return 0
}
result = 0
for (r = 0; r < scale; r++) {
    a = new Array()
    x = r
    for (k = 0; k < 5000; k++) { x = (x * 69069 + 1) % 65536; a[k] = x }
    quicksort(a, 0, 4999, less)
    ordered = 0
    for (k = 1; k < 5000; k++) if (a[k - 1] <= a[k]) ordered++
    result = result + ordered + a[0] + a[4999]
}
