// escape of a text of 8 MiB (scale 2: 16 MiB).
if (!scale) scale = 1
s = ' '; for (i = 0; i < 23; i++) s += s
for (i = 1; i < scale; i++) s += s
result = escape(s).length
