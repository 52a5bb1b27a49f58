// a shell sort of numbers in place, then a check that the order holds
function shellSort(a, n) {
    var gap = 1;
    var i;
    var j;
    var v;
    while (gap < n / 3) gap = gap * 3 + 1;
    while (gap > 0) {
        for (i = gap; i < n; i++) {
            v = a[i];
            j = i;
            while (j >= gap && a[j - gap] > v) { a[j] = a[j - gap]; j = j - gap }
            a[j] = v
        }
        gap = Math.floor(gap / 3)
    }
    for (i = 1; i < n; i++) if (a[i - 1] > a[i]) return -1;
    return a[0] + a[n >> 1] + a[n - 1]
}
result = 0
for (r = 0; r < scale; r++) {
    data = new Array()
    s = r + 11
    for (k = 0; k < 3000; k++) { s = (s * 75 + 74) % 65537; data[k] = s }
    result = result + shellSort(data, 3000)
}
