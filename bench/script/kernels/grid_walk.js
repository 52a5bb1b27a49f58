// array indexing in loops: a grid in a flat array, smoothed and summed
function smooth(g, w, h) {
    var out = new Array();
    var x;
    var y;
    var i;
    for (i = 0; i < w * h; i++) out[i] = 0;
    for (y = 1; y < h - 1; y++)
        for (x = 1; x < w - 1; x++) {
            i = y * w + x;
            out[i] = (g[i] * 4 + g[i - 1] + g[i + 1] + g[i - w] + g[i + w]) / 8
        }
    return out
}
result = 0
for (r = 0; r < scale; r++) {
    g = new Array()
    for (k = 0; k < 3600; k++) g[k] = (k * 37 + r) % 101
    g = smooth(smooth(g, 60, 60), 60, 60)
    result = result + Math.floor(g[1830] * 1000)
}
