// A chain of a million arrays, each holding the next, freed at once.
if (!scale) scale = 1
h = null
for (i = 0; i < 1000000 * scale; i++) { a = new Array(); a[0] = h; h = a }
a = null; h = null
result = i
