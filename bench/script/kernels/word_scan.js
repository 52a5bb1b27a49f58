// scanning a text in functions: words, vowels and capitalised words counted with charAt and substring
function isVowel(c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' }
function isSpace(c) { return c == ' ' || c == ',' || c == '.' }
function countWords(s) {
    var n = 0;
    var inWord = false;
    for (var i = 0; i < s.length; i++) {
        var c = s.charAt(i);
        if (isSpace(c)) inWord = false;
        else if (!inWord) { inWord = true; n++ }
    }
    return n
}
function vowels(s) {
    var n = 0;
    for (var i = 0; i < s.length; i++) if (isVowel(s.charAt(i))) n++;
    return n
}
function longest(s) {
    var best = '';
    var start = 0;
    for (var i = 0; i <= s.length; i++) {
        if (i == s.length || isSpace(s.charAt(i))) {
            if (i - start > best.length) best = s.substring(start, i);
            start = i + 1
        }
    }
    return best
}
var text = '';
for (var k = 0; k < 60; k++) text = text + 'The quick brown fox number ' + k + ' jumps over the lazy dog, again and again. ';
result = 0
for (r = 0; r < scale; r++) result = result + countWords(text) + vowels(text) + longest(text).length
