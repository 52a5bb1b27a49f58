// reads and writes of array elements
n = 30000
count = 0
for (r = 0; r < scale; r++) {
    flags = new Array(n)
    for (i = 2; i < n; i++) flags[i] = true
    for (i = 2; i < n; i++) {
        if (flags[i]) {
            count++
            for (j = i + i; j < n; j += i) flags[j] = false
        }
    }
}
result = count
