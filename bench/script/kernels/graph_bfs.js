// array indexing in loops: a breadth-first search over adjacency lists kept as arrays of arrays
function makeGraph(n) {
    var adj = new Array(n);
    for (var i = 0; i < n; i++) {
        adj[i] = new Array();
        var list = adj[i];
        list[list.length] = (i + 1) % n;
        list[list.length] = (i * 7 + 3) % n;
        list[list.length] = (i * 13 + 5) % n
    }
    return adj
}
function bfs(adj, start) {
    var n = adj.length, dist = new Array(n), queue = new Array(n), head = 0, tail = 0;
    for (var i = 0; i < n; i++) dist[i] = -1;
    dist[start] = 0;
    queue[tail++] = start;
    while (head < tail) {
        var v = queue[head++], list = adj[v];
        for (var k = 0; k < list.length; k++) {
            var w = list[k];
            if (dist[w] < 0) { dist[w] = dist[v] + 1; queue[tail++] = w }
        }
    }
    var total = 0;
    for (var i = 0; i < n; i++) total += dist[i];
    return total
}
var graph = makeGraph(2000);
result = 0
for (var r = 0; r < scale; r++) result = (result + bfs(graph, r % 2000)) % 1000003
