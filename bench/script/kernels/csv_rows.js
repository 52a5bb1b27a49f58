// scanning a text in functions: lines of comma-separated fields parsed with indexOf, substring and charAt
function fieldCount(line) {
    var n = 1;
    for (var i = 0; i < line.length; i++) if (line.charAt(i) == ',') n++;
    return n
}
function field(line, k) {
    var start = 0;
    for (var j = 0; j < k; j++) start = line.indexOf(',', start) + 1;
    var end = line.indexOf(',', start);
    if (end < 0) end = line.length;
    return line.substring(start, end)
}
function isNumber(s) {
    if (s.length == 0) return false;
    for (var i = 0; i < s.length; i++) {
        var c = s.charAt(i);
        if (c < '0' || c > '9') return false
    }
    return true
}
var lines = new Array();
for (var i = 0; i < 200; i++) lines[i] = 'row' + i + ',' + (i * 17) % 1000 + ',name' + (i % 13) + ',' + (i % 7 == 0 ? 'x' : '' + i * 3);
result = 0
for (r = 0; r < scale; r++) {
    for (i = 0; i < lines.length; i++) {
        var n = fieldCount(lines[i]);
        for (var k = 0; k < n; k++) {
            var f = field(lines[i], k);
            if (isNumber(f)) result = result + parseInt(f) % 10; else result = result + f.length
        }
    }
}
