// a comparator sort: an insertion sort of records by a comparison function, then a check pass
function Person(age, id) { this.age = age; this.id = id }
function older(a, b) { return a.age > b.age || (a.age == b.age && a.id > b.id) }
function insertionSort(a, greater) {
    for (var i = 1; i < a.length; i++) {
        var item = a[i];
        var j = i - 1;
        while (j >= 0 && greater(a[j], item)) { a[j + 1] = a[j]; j-- }
        a[j + 1] = item
    }
}
result = 0
for (r = 0; r < scale; r++) {
    var people = new Array();
    var x = r + 3;
    for (var i = 0; i < 400; i++) { x = (x * 69069 + 1) % 65536; people[i] = new Person(x % 90, i) }
    insertionSort(people, older);
    var bad = 0;
    for (i = 1; i < people.length; i++) if (older(people[i - 1], people[i])) bad++;
    result = result + bad + people[0].age + people[399].id
}
