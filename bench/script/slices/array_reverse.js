// reverse() of a million-element array: its elements get cells first.
if (!scale) scale = 1
a = new Array(); m = 1000000 * scale
for (i = 0; i < m; i++) a[i] = i
a.reverse()
result = a.join(',').substring(0, 14)
