// Recursion inside with: every call has a with object of its own, and each name passes them all.
if (!scale) scale = 1
function f(n) { with (new Object) { if (n > 0) return f(n - 1) + 1; return 0 } }
total = 0
for (j = 0; j < scale; j++) total += f(3000)
result = total
