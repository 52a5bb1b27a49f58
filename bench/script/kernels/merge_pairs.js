// a merge sort of numbers and of pairs by a comparator function passed down the recursion
function Pair(a, b) { this.a = a; this.b = b }
function numeric(x, y) { return x - y }
function byA(x, y) { if (x.a != y.a) return x.a < y.a ? -1 : 1; return y.b - x.b }
function mergeSort(v, lo, hi, tmp, less) {
    if (hi - lo < 2) return;
    var mid = Math.floor((lo + hi) / 2);
    mergeSort(v, lo, mid, tmp, less);
    mergeSort(v, mid, hi, tmp, less);
    var i = lo, j = mid, k = lo;
    while (i < mid && j < hi) {
        if (less(v[j], v[i]) < 0) tmp[k++] = v[j++]; else tmp[k++] = v[i++]
    }
    while (i < mid) tmp[k++] = v[i++];
    while (j < hi) tmp[k++] = v[j++];
    for (k = lo; k < hi; k++) v[k] = tmp[k]
}
result = 0
for (var r = 0; r < scale; r++) {
    var n = 500, v = new Array(n), p = new Array(n), tmp = new Array(n);
    for (var i = 0; i < n; i++) { v[i] = (i * 7919 + r) % 1009; p[i] = new Pair(i % 13, i) }
    mergeSort(v, 0, n, tmp, numeric);
    mergeSort(p, 0, n, tmp, byA);
    result = (result + v[0] + v[n - 1] + v[250] + p[0].b + p[n - 1].b) % 1000003
}
