// array indexing in loops inside a function: running sums, a reversal in place, a strided sum
function work(n) {
    var a = new Array();
    var i;
    for (i = 0; i < n; i++) a[i] = (i * 7) % 13;
    for (i = 1; i < n; i++) a[i] = a[i] + a[i - 1];
    var j = n - 1;
    var t;
    for (i = 0; i < j; i++) { t = a[i]; a[i] = a[j]; a[j] = t; j-- }
    var s = 0;
    for (i = 0; i < n; i += 3) s = s + a[i] % 1000;
    return s
}
result = 0
for (r = 0; r < scale; r++) result = result + work(20000)
