// building text with join and string concatenation, taking it apart with split
result = 0
for (r = 0; r < scale; r++) {
    words = new Array()
    for (i = 0; i < 2000; i++) words[i] = 'w' + (i * 7 + r) % 1000
    line = words.join(' ')
    parts = line.split(' ')
    text = ''
    for (i = 0; i < parts.length; i++) if (parts[i].length > 0) text = text + parts[i].charAt(1)
    result = result + text.length + text.split('9').length
}
