// recursion: a memoised path count over a grid, the digits of numbers summed recursively, a recursive binary search
function paths(r, c, memo) {
    if (r == 0 || c == 0) return 1;
    var key = r * 100 + c;
    if (memo[key] != null) return memo[key];
    var v = (paths(r - 1, c, memo) + paths(r, c - 1, memo)) % 1000007;
    memo[key] = v;
    return v
}
function digitSum(n) { if (n < 10) return n; return n % 10 + digitSum(Math.floor(n / 10)) }
function search(a, v, lo, hi) {
    if (lo > hi) return -1;
    var mid = Math.floor((lo + hi) / 2);
    if (a[mid] == v) return mid;
    if (a[mid] < v) return search(a, v, mid + 1, hi);
    return search(a, v, lo, mid - 1)
}
var sortedNumbers = new Array();
for (var i = 0; i < 1000; i++) sortedNumbers[i] = i * 3;
result = 0
for (r = 0; r < scale; r++) {
    result = result + paths(14, 14, new Array());
    for (var j = 0; j < 2000; j++) result = result + digitSum(j * 7919 + r) + search(sortedNumbers, (j * 7) % 3000, 0, 999)
}
