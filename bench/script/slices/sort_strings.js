// sort() of 300,000 strings.
if (!scale) scale = 1
a = new Array(); m = 300000 * scale
for (i = 0; i < m; i++) a[i] = '' + (i * 7919) % m
a.sort()
result = a.join(' ').substring(0, 20)
