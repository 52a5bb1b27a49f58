// building a string piece by piece
total = 0
for (r = 0; r < scale; r++) {
    s = ''
    for (i = 0; i < 20000; i++) { s = s + 'ab' + i % 10 }
    total = total + s.length
}
result = total
