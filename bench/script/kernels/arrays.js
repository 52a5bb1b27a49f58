// a large array of numbers, filled and summed
n = 200000
s = 0
for (r = 0; r < scale; r++) {
    a = new Array()
    for (i = 0; i < n; i++) a[i] = i
    for (i = 0; i < n; i++) s = s + a[i]
}
result = s
