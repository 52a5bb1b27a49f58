// array indexing: a counting sort, a moving average and prefix maxima over arrays of numbers
function countingSort(a, range) {
    var counts = new Array();
    var out = new Array();
    var i;
    for (i = 0; i < range; i++) counts[i] = 0;
    for (i = 0; i < a.length; i++) counts[a[i]]++;
    var k = 0;
    for (i = 0; i < range; i++) {
        var c = counts[i];
        while (c > 0) { out[k] = i; k++; c-- }
    }
    return out
}
function movingAverage(a, w) {
    var sum = 0;
    var best = 0;
    for (var i = 0; i < a.length; i++) {
        sum = sum + a[i];
        if (i >= w) sum = sum - a[i - w];
        if (i >= w - 1 && sum / w > best) best = sum / w
    }
    return Math.floor(best)
}
result = 0
for (r = 0; r < scale; r++) {
    var data = new Array();
    var x = r + 5;
    for (var i = 0; i < 3000; i++) { x = (x * 1103515245 + 12345) % 2147483648; data[i] = x % 500 }
    var sorted = countingSort(data, 500);
    result = result + sorted[0] + sorted[2999] + movingAverage(data, 25) + movingAverage(sorted, 50)
}
