// eval of about a MiB of statements: the text is parsed a chunk per step, its tree deleted a share of
// each slice at a time once the call is over.
if (!scale) scale = 1
part = ''
for (i = 0; i < 1000; i++) part += 'x = x + 1; '
a = new Array()
for (i = 0; i < 100 * scale; i++) a[i] = part
x = 0
eval(a.join(''))
result = x
