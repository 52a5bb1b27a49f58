// a signal smoothed by a window of weights in nested loops, then counted into a histogram
function smooth(x, w, y, n, m) {
    var i;
    var k;
    var s;
    for (i = 0; i + m <= n; i++) {
        s = 0;
        k = 0;
        while (k < m) {
            s += x[i + k] * w[k];
            k++
        }
        y[i] = s / 16
    }
    return n - m + 1
}
function histogram(y, count, h, buckets) {
    var i;
    var b;
    for (b = 0; b < buckets; b++) h[b] = 0;
    for (i = 0; i < count; i++) {
        b = Math.floor(y[i]) % buckets;
        if (b < 0) b = -b;
        h[b] = h[b] + 1
    }
    return h
}
result = 0
for (r = 0; r < scale; r++) {
    x = new Array()
    w = new Array()
    s = r + 3
    for (k = 0; k < 2000; k++) { s = (s * 8121 + 28411) % 134456; x[k] = s % 100 }
    for (k = 0; k < 9; k++) w[k] = 5 - (k > 4 ? k - 4 : 4 - k)
    y = new Array()
    count = smooth(x, w, y, 2000, 9)
    h = histogram(y, count, new Array(), 17)
    result = result + h[0] + h[5] * 3 + h[16] * 7 + y[100]
}
