// The search from the end: a 512 KiB needle that nearly matches everywhere in 1 MiB of text.
if (!scale) scale = 1
s = 'a'; for (i = 0; i < 20; i++) s += s
n = 'b' + s.substring(0, 524287 * scale)
result = s.lastIndexOf(n)
