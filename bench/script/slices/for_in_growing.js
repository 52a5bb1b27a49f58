// A for-in over an object that its body keeps growing, with ever longer names.
if (!scale) scale = 1
o = new Object; o.a = 1; n = 0
for (k in o) { o[k + 'x'] = 1; if (++n >= 20000 * scale) break }
result = n
