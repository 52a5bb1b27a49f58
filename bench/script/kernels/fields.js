// splitting records into fields inside a function with indexOf, substring and charAt, and summing them
function fieldSum(line) {
    var from = 0;
    var sum = 0;
    var at;
    var field;
    while (from <= line.length) {
        at = line.indexOf(';', from);
        if (at < 0) at = line.length;
        field = line.substring(from, at);
        if (field.charAt(0) == '#') sum = sum + field.length;
        else sum = sum + parseInt(field) % 1000;
        from = at + 1
    }
    return sum
}
function countVowels(text) {
    var n = 0;
    var i;
    var c;
    for (i = 0; i < text.length; i++) {
        c = text.charAt(i);
        if (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u') n++
    }
    return n
}
lines = new Array()
for (k = 0; k < 60; k++) lines[k] = (k * 37) + ';#note' + k + ';' + (k * k) + ';' + (k + 1000) + ';#queue area ' + k
result = 0
for (r = 0; r < scale; r++)
    for (k = 0; k < 60; k++) result = result + fieldSum(lines[k]) + countVowels(lines[k])
