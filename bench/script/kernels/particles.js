// objects made by a constructor, their methods on its prototype
function Particle(x, y, vx, vy) { this.x = x; this.y = y; this.vx = vx; this.vy = vy }
function move(dt) {
    this.x = this.x + this.vx * dt;
    this.y = this.y + this.vy * dt;
    if (this.x < 0 || this.x > 100) this.vx = -this.vx;
    if (this.y < 0 || this.y > 100) this.vy = -this.vy
}
function energy() { return this.vx * this.vx + this.vy * this.vy }
Particle.prototype.move = move
Particle.prototype.energy = energy
function simulate(n, steps) {
    var ps = new Array();
    var i;
    var s;
    for (i = 0; i < n; i++) ps[i] = new Particle(i % 100, (i * 7) % 100, (i % 5) - 2, (i % 3) - 1);
    for (s = 0; s < steps; s++) for (i = 0; i < n; i++) ps[i].move(0.5);
    var e = 0;
    for (i = 0; i < n; i++) e = e + ps[i].energy();
    return e + Math.floor(ps[7].x)
}
result = 0
for (r = 0; r < scale; r++) result = result + simulate(200, 50)
