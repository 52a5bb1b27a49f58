// Concatenations that build texts of megabytes, by += and by + (scale 8: up to 9 MB).
if (!scale) scale = 1
s = ','; for (i = 0; i < 20; i++) s += s
t = s; for (i = 1; i < scale; i++) t += s
u = t + s
result = u.length
