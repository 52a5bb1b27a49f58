// new Function with a body of about a MiB: parsed a chunk per step; the tree deleted over several
// slices once the function is dropped.
if (!scale) scale = 1
part = ''
for (i = 0; i < 1000; i++) part += 'x = x + 1; '
a = new Array()
for (i = 0; i < 100 * scale; i++) a[i] = part
f = new Function('y', a.join('') + ' return x + y')
x = 0
result = f(1)
f = null
