// method calls on an object
function add(k) { this.n = this.n + k; return this.n }
function Counter() { this.n = 0; this.add = add }
s = 0
for (r = 0; r < scale; r++) {
    c = new Counter()
    for (i = 0; i < 50000; i++) s = s + c.add(1) % 7
}
result = s
