// scanning a text in functions: a recursive-descent calculator over charAt and substring
function Parser(text) { this.text = text; this.pos = 0 }
function peek() { return this.pos < this.text.length ? this.text.charAt(this.pos) : '' }
function skip() { while (this.peek() == ' ') this.pos++ }
function digit(c) { return c >= '0' && c <= '9' }
function number() {
    var start = this.pos;
    while (digit(this.peek())) this.pos++;
    return parseInt(this.text.substring(start, this.pos))
}
function factor() {
    this.skip();
    var c = this.peek();
    if (c == '(') { this.pos++; var v = this.sum(); this.skip(); this.pos++; return v }
    if (c == '-') { this.pos++; return -this.factor() }
    return this.number()
}
function product() {
    var v = this.factor();
    this.skip();
    while (this.peek() == '*' || this.peek() == '%') {
        var op = this.peek();
        this.pos++;
        var w = this.factor();
        if (op == '*') v = v * w; else v = w == 0 ? v : v % w;
        this.skip()
    }
    return v
}
function sum() {
    var v = this.product();
    this.skip();
    while (this.peek() == '+' || this.peek() == '-') {
        var op = this.peek();
        this.pos++;
        var w = this.product();
        if (op == '+') v = v + w; else v = v - w;
        this.skip()
    }
    return v
}
Parser.prototype.peek = peek
Parser.prototype.skip = skip
Parser.prototype.number = number
Parser.prototype.factor = factor
Parser.prototype.product = product
Parser.prototype.sum = sum
var text = '';
for (var k = 0; k < 40; k++) text = text + '(' + k + ' + 3) * ' + (k % 9 + 1) + ' - ' + k * 7 + ' % 5 + ';
text = text + '1';
result = 0
for (r = 0; r < scale; r++) result = (result + new Parser(text).sum()) % 1000003
