// text scanning in functions: lines of key=value settings parsed, trimmed, looked up and checked
var text = "name = pump station 4\n# comment line\nport=COM3\n  speed = 9600 \nretries=5\ntimeout = 250\n\nmode=auto\nlimit = 1200\n";
function trim(s) {
    var a = 0, b = s.length;
    while (a < b && s.charAt(a) == " ") a++;
    while (b > a && s.charAt(b - 1) == " ") b--;
    return s.substring(a, b)
}
function lookup(text, key) {
    var lines = text.split("\n");
    for (var i = 0; i < lines.length; i++) {
        var line = trim(lines[i]);
        if (line.length == 0 || line.charAt(0) == "#") continue;
        var eq = line.indexOf("=");
        if (eq < 0) continue;
        if (trim(line.substring(0, eq)) == key) return trim(line.substring(eq + 1))
    }
    return ""
}
function checksum(s) {
    var sum = 0;
    for (var i = 0; i < s.length; i++) sum = (sum * 31 + "abcdefghijklmnopqrstuvwxyz0123456789 ".indexOf(s.charAt(i)) + 1) % 65521;
    return sum
}
result = 0
for (var r = 0; r < scale; r++) {
    result += parseInt(lookup(text, "speed")) + parseInt(lookup(text, "limit")) + checksum(lookup(text, "name"));
    result += lookup(text, "mode").length + lookup(text, "missing").length;
    result = result % 1000003
}
