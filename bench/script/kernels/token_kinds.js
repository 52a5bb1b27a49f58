// text scanning in functions: a tokenizer for a small language, counting kinds and summing numbers
var source = "let total = 0; for item in list { total = total + item * 12; if total > 900 { total = total - 900 } } print(total, \"done\");";
function isDigit(c) { return c >= "0" && c <= "9" }
function isLetter(c) { return (c >= "a" && c <= "z") || (c >= "A" && c <= "Z") || c == "_" }
function tokenize(text) {
    var counts = new Array(0, 0, 0, 0, 0), sum = 0, i = 0;
    while (i < text.length) {
        var c = text.charAt(i);
        if (c == " ") { i++; continue }
        if (isDigit(c)) {
            var start = i;
            while (i < text.length && isDigit(text.charAt(i))) i++;
            sum += parseInt(text.substring(start, i));
            counts[0]++
        } else if (isLetter(c)) {
            var start = i;
            while (i < text.length && (isLetter(text.charAt(i)) || isDigit(text.charAt(i)))) i++;
            var word = text.substring(start, i);
            if (word == "let" || word == "for" || word == "if" || word == "in") counts[1]++; else counts[2]++
        } else if (c == "\"") {
            var end = text.indexOf("\"", i + 1);
            counts[3]++;
            i = end + 1
        } else { counts[4]++; i++ }
    }
    return counts[0] * 3 + counts[1] * 5 + counts[2] * 7 + counts[3] * 11 + counts[4] + sum
}
result = 0
for (var r = 0; r < scale; r++) result = (result + tokenize(source) + r) % 1000003
