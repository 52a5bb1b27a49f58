// A for-in over an object that its body grows by a name per pass, to a million names.
if (!scale) scale = 1
o = new Object; o.a = 1; n = 0; m = 1000000 * scale
for (k in o) { o['k' + n] = n; if (++n >= m) break }
result = n
