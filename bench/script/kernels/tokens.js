// a tokenizer: reads identifiers, numbers and operators from a text with charAt and substring
function isLetter(c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') }
function isNum(c) { return c >= '0' && c <= '9' }
function tokenize(src) {
    var pos = 0;
    var count = 0;
    var total = 0;
    var len = src.length;
    var ch;
    var from;
    while (pos < len) {
        ch = src.charAt(pos);
        if (isLetter(ch)) {
            from = pos;
            while (pos < len && (isLetter(src.charAt(pos)) || isNum(src.charAt(pos)))) pos++;
            total = total + src.substring(from, pos).length;
            count++
        } else if (isNum(ch)) {
            from = pos;
            while (pos < len && isNum(src.charAt(pos))) pos++;
            total = total + parseInt(src.substring(from, pos)) % 97;
            count++
        } else {
            if (ch != ' ') count++;
            pos++
        }
    }
    return count * 1000 + total % 1000
}
src = ''
for (k = 0; k < 150; k++) src = src + 'alpha' + k + ' = beta * ' + (k * 31) + ' + gamma(' + k + ');  '
result = 0
for (r = 0; r < scale; r++) result = result + tokenize(src)
