// objects made by constructors inside the loop: vectors added and scaled into new ones, bodies falling and bouncing
function Vec(x, y) { this.x = x; this.y = y }
function plus(o) { return new Vec(this.x + o.x, this.y + o.y) }
function scaled(k) { return new Vec(this.x * k, this.y * k) }
Vec.prototype.plus = plus
Vec.prototype.scaled = scaled
function Body(x, y) { this.pos = new Vec(x, y); this.vel = new Vec(0, 0); this.hits = 0 }
function step(dt, g) {
    this.vel = this.vel.plus(g.scaled(dt));
    this.pos = this.pos.plus(this.vel.scaled(dt));
    if (this.pos.y < 0) { this.pos.y = -this.pos.y; this.vel.y *= -0.9; this.hits += 1 }
}
Body.prototype.step = step
function fall(n, steps) {
    var bodies = new Array();
    var g = new Vec(0, -9.8);
    var i;
    var s;
    var total = 0;
    for (i = 0; i < n; i++) bodies[i] = new Body(i % 10, 1 + i % 7);
    for (s = 0; s < steps; s++)
        for (i = 0; i < n; i++) bodies[i].step(0.01, g);
    for (i = 0; i < n; i++) total += bodies[i].hits * 100 + Math.floor(bodies[i].pos.y * 10);
    return total
}
result = 0
for (r = 0; r < scale; r++) result = result + fall(40, 100)
