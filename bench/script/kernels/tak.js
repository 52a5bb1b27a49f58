// recursive calls with three arguments
function tak(x, y, z) {
    if (y >= x) return z;
    return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
}
result = 0
for (r = 0; r < scale; r++) result = result + tak(18, 12, 6)
