// objects of two constructors taking turns in one list, methods on their prototypes, one property added later
function Circle(r) { this.r = r; this.x = 0; this.y = 0 }
function Rect(w, h) { this.x = 0; this.y = 0; this.w = w; this.h = h }
function circleArea() { return 3 * this.r * this.r }
function rectArea() { return this.w * this.h }
function moveBy(dx, dy) { this.x = this.x + dx; this.y = this.y + dy; return this.x + this.y }
Circle.prototype.area = circleArea
Circle.prototype.moveBy = moveBy
Rect.prototype.area = rectArea
Rect.prototype.moveBy = moveBy
function scene(n, steps) {
    var list = new Array();
    var i;
    var s;
    var total = 0;
    for (i = 0; i < n; i++) {
        if (i % 2) list[i] = new Circle(i % 7 + 1);
        else list[i] = new Rect(i % 5 + 1, i % 3 + 2);
        if (i % 10 == 0) list[i].tag = i;
    }
    for (s = 0; s < steps; s++)
        for (i = 0; i < n; i++) {
            total = total + list[i].area() % 17;
            total = total + list[i].moveBy(s % 3, 1) % 5
        }
    return total
}
result = 0
for (r = 0; r < scale; r++) result = result + scene(120, 30)
