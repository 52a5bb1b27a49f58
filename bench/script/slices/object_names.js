// An object grown to a million names, one at a time.
if (!scale) scale = 1
o = new Object; m = 1000000 * scale
for (i = 0; i < m; i++) o['k' + i] = i
result = o['k' + (m - 1)]
