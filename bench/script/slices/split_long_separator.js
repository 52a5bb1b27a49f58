// A separator of 512 KiB that nearly matches everywhere in 1 MiB of text.
if (!scale) scale = 1
s = 'a'; for (i = 0; i < 20; i++) s += s
n = s.substring(0, 524287 * scale) + 'b'
result = s.split(n).length
