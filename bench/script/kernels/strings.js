s = ''
for (i = 0; i < 20000; i++) { s = s + 'ab' + i % 10 }
result = s.length
