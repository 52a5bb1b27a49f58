// Recursion inside with: every frame has a with object of its own.
if (!scale) scale = 1
function f(n) { with (new Object) { if (n > 0) return f(n - 1) + 1; return 0 } }
result = 0
for (j = 0; j < 4 * scale; j++) result += f(15000)
