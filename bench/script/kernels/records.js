// scanning a text in functions: key=value records taken apart with indexOf and substring, checked character by character
function isLetter(c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') }
function fieldOf(line, key) {
    var at = line.indexOf(key + '=');
    if (at < 0) return '';
    var end = line.indexOf(';', at);
    if (end < 0) end = line.length;
    return line.substring(at + key.length + 1, end)
}
function plainName(name) {
    if (name.length == 0) return false;
    for (var i = 0; i < name.length; i++) {
        if (!isLetter(name.charAt(i))) return false
    }
    return true
}
function digitSum(s) {
    var total = 0;
    for (var i = 0; i < s.length; i++) {
        var c = s.charAt(i);
        if (c >= '0' && c <= '9') total = total + parseInt(c)
    }
    return total
}
function countRecords(lines) {
    var good = 0;
    var sum = 0;
    var inBern = 0;
    for (var k = 0; k < lines.length; k++) {
        var line = lines[k];
        if (plainName(fieldOf(line, 'name'))) good++;
        sum = sum + digitSum(fieldOf(line, 'id'));
        if (fieldOf(line, 'city') == 'Bern') inBern++
    }
    return good * 10000 + sum + inBern
}
var cities = new Array();
cities[0] = 'Bern'; cities[1] = 'Basel'; cities[2] = 'Chur'; cities[3] = 'Thun';
var lines = new Array();
for (var n = 0; n < 120; n++) {
    var who = n % 5 == 0 ? 'R2D' + n : 'Meier' + (n % 3 == 0 ? 'Muster' : 'Hof');
    lines[n] = 'id=' + (n * 7919 % 100000) + ';name=' + who + ';city=' + cities[n % 4] + ';note=none'
}
result = 0
for (r = 0; r < scale; r++) result = result + countRecords(lines)
