// One search of a 512 KiB needle that nearly matches everywhere in 1 MiB of text.
if (!scale) scale = 1
s = 'a'; for (i = 0; i < 20; i++) s += s
n = s.substring(0, 524287 * scale) + 'b'
result = s.indexOf(n)
