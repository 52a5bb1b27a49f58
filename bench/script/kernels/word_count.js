// scanning a text with charAt and substring inside functions: words counted and the longest found
function isLetter(c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') }
function scan(text) {
    var i = 0;
    var n = text.length;
    var words = 0;
    var longest = '';
    while (i < n) {
        while (i < n && !isLetter(text.charAt(i))) i++;
        var start = i;
        while (i < n && isLetter(text.charAt(i))) i++;
        if (i > start) {
            words++;
            if (i - start > longest.length) longest = text.substring(start, i)
        }
    }
    return words * 100 + longest.length
}
text = ''
for (k = 0; k < 200; k++) text = text + 'The quick brown fox, number ' + k + ', jumps over the lazy dog again. '
result = 0
for (r = 0; r < scale; r++) result = result + scan(text)
