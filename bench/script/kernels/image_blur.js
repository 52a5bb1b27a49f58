// array indexing in loops: an image kept as rows, blurred with a 3x3 box and thresholded
function makeImage(w, h, seed) {
    var img = new Array(h);
    for (var y = 0; y < h; y++) {
        img[y] = new Array(w);
        for (var x = 0; x < w; x++) img[y][x] = (x * x + y * seed) % 256;
    }
    return img
}
function boxBlur(img, w, h) {
    var out = new Array(h);
    for (var y = 0; y < h; y++) {
        out[y] = new Array(w);
        for (var x = 0; x < w; x++) {
            var sum = 0, count = 0;
            for (var dy = -1; dy <= 1; dy++) {
                var yy = y + dy;
                if (yy < 0 || yy >= h) continue;
                for (var dx = -1; dx <= 1; dx++) {
                    var xx = x + dx;
                    if (xx < 0 || xx >= w) continue;
                    sum += img[yy][xx];
                    count++
                }
            }
            out[y][x] = Math.floor(sum / count);
        }
    }
    return out
}
result = 0
for (var r = 0; r < scale; r++) {
    var b = boxBlur(makeImage(24, 16, r + 3), 24, 16);
    var bright = 0;
    for (var y = 0; y < 16; y++) for (var x = 0; x < 24; x++) if (b[y][x] > 128) bright++;
    result = (result + bright + b[8][12]) % 1000003
}
