// a merge sort written in script, ordering records by a comparison function
function Rec(key) { this.key = key }
function byKey(a, b) { return a.key - b.key }
function mergeSort(a, n, cmp) {
    var tmp = new Array();
    var width;
    var lo;
    var mid;
    var hi;
    var i;
    var j;
    var k;
    var t;
    for (width = 1; width < n; width = width * 2) {
        for (lo = 0; lo < n; lo = lo + 2 * width) {
            mid = lo + width;
            if (mid > n) mid = n;
            hi = lo + 2 * width;
            if (hi > n) hi = n;
            i = lo;
            j = mid;
            k = lo;
            while (i < mid && j < hi) {
                if (cmp(a[j], a[i]) < 0) { tmp[k] = a[j]; j++ } else { tmp[k] = a[i]; i++ }
                k++
            }
            while (i < mid) { tmp[k] = a[i]; i++; k++ }
            while (j < hi) { tmp[k] = a[j]; j++; k++ }
        }
        t = a;
        a = tmp;
        tmp = t
    }
    return a
}
result = 0
for (r = 0; r < scale; r++) {
    recs = new Array()
    x = r + 1
    for (k = 0; k < 3000; k++) { x = (x * 69069 + 7) % 32768; recs[k] = new Rec(x) }
    sorted = mergeSort(recs, 3000, byKey)
    ordered = 0
    for (k = 1; k < 3000; k++) if (sorted[k - 1].key <= sorted[k].key) ordered++
    result = result + ordered + sorted[0].key + sorted[2999].key
}
