// property reads and writes on an object made by a constructor
function Point(x, y) { this.x = x; this.y = y; this.z = 0 }
s = 0
for (r = 0; r < scale; r++) {
    p = new Point(1, 2)
    for (i = 0; i < 100000; i++) { p.x = p.x + 1; p.z = p.x - p.y; s = s + p.z }
}
result = s
