// constructors with methods on the prototype: points and rectangles, methods calling methods
function Point(x, y) { this.x = x; this.y = y }
Point.prototype.add = function_add;
function function_add(p) { return new Point(this.x + p.x, this.y + p.y) }
Point.prototype.dist2 = dist2;
function dist2(p) { var dx = this.x - p.x, dy = this.y - p.y; return dx * dx + dy * dy }
function Rect(x, y, w, h) { this.origin = new Point(x, y); this.w = w; this.h = h }
Rect.prototype.area = function_area;
function function_area() { return this.w * this.h }
Rect.prototype.contains = contains;
function contains(p) {
    return p.x >= this.origin.x && p.x < this.origin.x + this.w && p.y >= this.origin.y && p.y < this.origin.y + this.h
}
Rect.prototype.grow = grow;
function grow(d) { this.w = this.w + d; this.h = this.h + d; return this }
result = 0
for (var r = 0; r < scale; r++) {
    var rects = new Array();
    for (var i = 0; i < 40; i++) rects[i] = new Rect(i % 7, i % 5, 3 + i % 4, 2 + i % 3);
    var p = new Point(0, 0), step = new Point(1, 2);
    for (var s = 0; s < 300; s++) {
        p = p.add(step);
        if (p.x > 12) p = new Point(p.x % 12, p.y);
        if (p.y > 9) p = new Point(p.x, p.y % 9);
        for (var i = 0; i < rects.length; i++) if (rects[i].contains(p)) result = result + rects[i].area();
    }
    for (var i = 0; i < rects.length; i++) result = result + rects[i].grow(1).area() + p.dist2(rects[i].origin);
    result = result % 1000003
}
