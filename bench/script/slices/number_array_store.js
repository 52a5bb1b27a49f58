// A string stored into an array of a million numbers, then read back.
if (!scale) scale = 1
a = new Array(); m = 1000000 * scale
for (i = 0; i < m; i++) a[i] = i
a[m / 2] = 'x'
result = a[m / 2] + a[m - 1]
