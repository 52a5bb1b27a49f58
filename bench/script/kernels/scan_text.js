// scanning a text with charAt and substring inside functions: numbers summed, words counted
function isDigit(c) { return c >= '0' && c <= '9' }
function scan(text) {
    var i = 0;
    var n = text.length;
    var sum = 0;
    var words = 0;
    var c;
    var start;
    while (i < n) {
        c = text.charAt(i);
        if (isDigit(c)) {
            start = i;
            while (i < n && isDigit(text.charAt(i))) i++;
            sum = sum + parseInt(text.substring(start, i))
        } else if (c == ' ') {
            i++
        } else {
            start = i;
            while (i < n && text.charAt(i) != ' ') i++;
            if (text.substring(start, i) != 'de') words++
        }
    }
    return sum + words
}
text = ''
for (k = 0; k < 200; k++) text = text + 'abc ' + k + ' de ' + (k % 7) + 'x 12 '
result = 0
for (r = 0; r < scale; r++) result = result + scan(text)
