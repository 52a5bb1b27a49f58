// A million-element array joined and walked by for-in.
if (!scale) scale = 1
a = new Array(); m = 1000000 * scale
for (i = 0; i < m; i++) a[i] = i
t = a.join(',')
n = 0; for (k in a) n++
result = n + ' ' + t.length
