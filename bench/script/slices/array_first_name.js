// The first named property of an array of a million elements.
if (!scale) scale = 1
a = new Array(); m = 1000000 * scale
for (i = 0; i < m; i++) a[i] = i
a.name = 'x'
result = a.name + a[m - 1]
