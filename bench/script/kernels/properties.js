function Point(x, y) { this.x = x; this.y = y; this.z = 0 }
p = new Point(1, 2)
s = 0
for (i = 0; i < 100000; i++) { p.x = p.x + 1; p.z = p.x - p.y; s = s + p.z }
result = s
