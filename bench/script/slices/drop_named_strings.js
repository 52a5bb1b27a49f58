// An object holding a million strings under names of their own, dropped at once.
if (!scale) scale = 1
o = new Object; m = 1000000 * scale
for (i = 0; i < m; i++) o['k' + i] = 's' + i
o = null
result = i
