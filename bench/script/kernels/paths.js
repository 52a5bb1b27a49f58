// recursive calls: lattice paths counted recursively and a mutual recursion
function paths(down, right) {
    if (down == 0 || right == 0) return 1;
    return paths(down - 1, right) + paths(down, right - 1)
}
function even(n) { if (n == 0) return true; return odd(n - 1) }
function odd(n) { if (n == 0) return false; return even(n - 1) }
result = 0
for (r = 0; r < scale; r++) {
    result = result + paths(8, 8)
    if (even(r % 10 + 20)) result = result + 1
}
