// the loop kernel's arithmetic inside a function, on its local variables
function work(n) {
    var s = 0;
    var i;
    for (i = 0; i < n; i++) { s = s + i * 3 % 7 - (i >> 2) }
    return s
}
result = 0
for (r = 0; r < scale; r++) result = result + work(300000)
