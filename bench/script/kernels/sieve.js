n = 30000
flags = new Array(n)
count = 0
for (i = 2; i < n; i++) flags[i] = true
for (i = 2; i < n; i++) {
    if (flags[i]) {
        count++
        for (j = i + i; j < n; j += i) flags[j] = false
    }
}
result = count
