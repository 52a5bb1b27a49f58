// array indexing in loops: a bubble sort, a rotation and a histogram
function bubble(a) {
    var n = a.length;
    var i;
    var j;
    var t;
    for (i = 0; i < n - 1; i++)
        for (j = 0; j < n - 1 - i; j++)
            if (a[j] > a[j + 1]) { t = a[j]; a[j] = a[j + 1]; a[j + 1] = t }
    return a
}
function rotate(a, k) {
    var b = new Array();
    var n = a.length;
    for (var i = 0; i < n; i++) b[(i + k) % n] = a[i];
    return b
}
function histogram(a, buckets) {
    var h = new Array();
    var i;
    for (i = 0; i < buckets; i++) h[i] = 0;
    for (i = 0; i < a.length; i++) h[a[i] % buckets] = h[a[i] % buckets] + 1;
    var m = 0;
    for (i = 0; i < buckets; i++) if (h[i] > m) m = h[i];
    return m
}
result = 0
for (r = 0; r < scale; r++) {
    var a = new Array();
    var x = r + 1;
    for (var i = 0; i < 400; i++) { x = (x * 1103 + 12345) % 32768; a[i] = x }
    a = bubble(rotate(a, r + 3));
    result = result + a[0] + a[399] + histogram(a, 37)
}
