// array indexing in loops: a game of life on a wrapped grid kept in a flat array
function step(cells, next, w, h) {
    for (var y = 0; y < h; y++) {
        for (var x = 0; x < w; x++) {
            var n = 0;
            for (var dy = -1; dy <= 1; dy++)
                for (var dx = -1; dx <= 1; dx++) {
                    if (dx == 0 && dy == 0) continue;
                    var xx = (x + dx + w) % w, yy = (y + dy + h) % h;
                    n += cells[yy * w + xx]
                }
            var alive = cells[y * w + x];
            next[y * w + x] = (n == 3 || (alive == 1 && n == 2)) ? 1 : 0
        }
    }
}
var w = 32, h = 24;
result = 0
for (var r = 0; r < scale; r++) {
    var a = new Array(w * h), b = new Array(w * h);
    for (var i = 0; i < w * h; i++) a[i] = (i * 7 + r) % 4 < 2 ? 1 : 0;
    for (var g = 0; g < 4; g++) { step(a, b, w, h); var t = a; a = b; b = t }
    for (var i = 0; i < w * h; i++) result += a[i];
    result = result % 1000003
}
