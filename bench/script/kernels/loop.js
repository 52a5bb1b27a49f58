// arithmetic in a counted loop
s = 0
for (r = 0; r < scale; r++)
    for (i = 0; i < 300000; i++) { s = s + i * 3 % 7 - (i >> 2) }
result = s
