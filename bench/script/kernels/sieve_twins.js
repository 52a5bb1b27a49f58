// array indexing in loops: primes sieved in a function, twin primes counted, gaps measured
function sieve(n) {
    var composite = new Array(n + 1);
    for (var i = 0; i <= n; i++) composite[i] = false;
    var primes = new Array(), count = 0;
    for (var i = 2; i <= n; i++) {
        if (composite[i]) continue;
        primes[count++] = i;
        for (var j = i * i; j <= n; j += i) composite[j] = true;
    }
    return primes
}
function twins(p) {
    var t = 0, gap = 0;
    for (var i = 1; i < p.length; i++) {
        var d = p[i] - p[i - 1];
        if (d == 2) t++;
        if (d > gap) gap = d;
    }
    return t * 100 + gap
}
result = 0
for (var r = 0; r < scale; r++) result = (result + twins(sieve(3000 + r % 7))) % 1000003
