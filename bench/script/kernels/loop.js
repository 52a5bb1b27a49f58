s = 0
for (i = 0; i < 300000; i++) { s = s + i * 3 % 7 - (i >> 2) }
result = s
