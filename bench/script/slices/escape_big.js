// escape of 8 MiB of letters, then of 4 MiB of spaces (12 MiB out), and unescape of that.
s = 'a'; for (i = 0; i < 23; i++) s += s
t = ' '; for (i = 0; i < 22; i++) t += t
e = escape(t)
result = escape(s).length + e.length + unescape(e).length
