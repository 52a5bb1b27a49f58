// array indexing in loops: a game of life on a wrapped grid held in a flat array
function seed(cells, w, h, s) {
    for (var i = 0; i < w * h; i++) {
        s = (s * 1103 + 12345) % 32768;
        cells[i] = s % 3 == 0;
    }
}
function step(cells, next, w, h) {
    for (var y = 0; y < h; y++) {
        for (var x = 0; x < w; x++) {
            var n = 0;
            for (var dy = -1; dy <= 1; dy++) {
                for (var dx = -1; dx <= 1; dx++) {
                    if (dx != 0 || dy != 0) {
                        var yy = (y + dy + h) % h;
                        var xx = (x + dx + w) % w;
                        if (cells[yy * w + xx]) n++;
                    }
                }
            }
            var alive = cells[y * w + x];
            next[y * w + x] = n == 3 || (alive && n == 2);
        }
    }
}
function population(cells) {
    var count = 0;
    for (var i = 0; i < cells.length; i++) if (cells[i]) count++;
    return count;
}
result = 0;
for (var r = 0; r < scale; r++) {
    var a = new Array();
    var b = new Array();
    seed(a, 24, 20, r + 7);
    seed(b, 24, 20, 1);
    for (var g = 0; g < 6; g++) {
        step(a, b, 24, 20);
        var t = a;
        a = b;
        b = t;
    }
    result = result + population(a);
}
