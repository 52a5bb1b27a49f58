// splitting a long string into many pieces
count = 0
for (r = 0; r < scale; r++) {
    s = 'ab,'
    for (i = 0; i < 16; i++) s = s + s
    count = count + s.split(',').length
}
result = count
