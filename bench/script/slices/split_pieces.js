// One split into a million pieces (scale 8: eight million).
if (!scale) scale = 1
s = ','; for (i = 0; i < 20; i++) s += s
t = s; for (i = 1; i < scale; i++) t += s
result = t.split(',').length
