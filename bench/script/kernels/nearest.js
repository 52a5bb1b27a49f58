// calls inside expressions: a comparator over accessor methods in a condition, a method call as the
// argument of a clamping function in a sum, and a recursive gcd
function Point(x, y) { this.x = x; this.y = y }
function norm() { return this.x * this.x + this.y * this.y }
Point.prototype.norm = norm
function closer(a, b) {
    if (a.norm() != b.norm()) return a.norm() - b.norm();
    return a.x - b.x
}
function clamp(v, lo, hi) { if (v < lo) return lo; if (v > hi) return hi; return v }
function scan(points, n) {
    var best = 0;
    var total = 0;
    var i;
    for (i = 1; i < n; i++) {
        if (closer(points[i], points[best]) < 0) best = i;
        total = total + clamp(points[i].norm() % 100, 10, 90)
    }
    return best + total % 1000
}
function gcd(a, b) { if (b == 0) return a; return gcd(b, a % b) }
result = 0
for (r = 0; r < scale; r++) {
    pts = new Array()
    x = r + 5
    for (k = 0; k < 500; k++) { x = (x * 69069 + 1) % 1024; pts[k] = new Point(x % 37 - 18, x % 23 - 11) }
    for (k = 0; k < 10; k++) result = result + scan(pts, 500)
    for (k = 1; k < 300; k++) result = result + gcd(k * 7919 % 1000 + 1, k + 13)
    result = result % 1000003
}
