// a recursive tree: boxes holding up to three smaller boxes, packed, weighed, measured, flattened and searched recursively
function Box(weight, label) { this.weight = weight; this.label = label; this.items = new Array() }
function pack(level, seed) {
    var box = new Box(seed % 17 + 1, "b" + level);
    if (level == 0) return box;
    var n = seed % 3 + 1;
    for (var i = 0; i < n; i++) box.items[box.items.length] = pack(level - 1, (seed * 7 + i * 13 + 5) % 10007);
    return box
}
function weigh(box) {
    var total = box.weight;
    for (var i = 0; i < box.items.length; i++) total = total + weigh(box.items[i]);
    return total
}
function deepest(box) {
    var best = 0;
    for (var i = 0; i < box.items.length; i++) {
        var d = deepest(box.items[i]);
        if (d > best) best = d
    }
    return best + 1
}
function flatten(box, into) {
    into[into.length] = box.weight;
    for (var i = 0; i < box.items.length; i++) flatten(box.items[i], into);
    return into
}
function heavier(box, limit) {
    var count = box.weight > limit ? 1 : 0;
    for (var i = 0; i < box.items.length; i++) count = count + heavier(box.items[i], limit);
    return count
}
result = 0
for (var r = 0; r < scale; r++) {
    var crate = pack(8, r + 3);
    var flat = flatten(crate, new Array());
    result = (result + weigh(crate) + deepest(crate) * 100 + flat.length + heavier(crate, 9)) % 1000003
}
