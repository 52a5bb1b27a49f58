#!/usr/bin/env python3
"""User-space instructions per round trip of DULANIP, counted by callgrind (load-independent).

DULANIP runs under valgrind on the station simulator (build/bin/stationsim), with its log on or
off; N clients send "A1: VER" in closed loop. After a warm-up the counters are zeroed, a fixed
number of round trips is made and the counters dumped. Per round trip it prints what the socket
notifiers' handlers cost (client read, port read, reply, and the log lines they write) plus the
log's flush timer: the request path, without the event loop's own wait and the window's
one-second repaint.

  callgrind_round_trip.py build/bin/DULANIP --log 1 --clients 8 --trips 2000
"""
import argparse, os, re, selectors, shutil, socket, subprocess, sys, tempfile, time

p = argparse.ArgumentParser()
p.add_argument("dulanip")
p.add_argument("--log", type=int, default=0)
p.add_argument("--clients", type=int, default=8)
p.add_argument("--trips", type=int, default=2000)
p.add_argument("--stationsim", default=os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), "..", "..", "build", "bin", "stationsim"))
a = p.parse_args()

sim = subprocess.Popen([a.stationsim], stdout=subprocess.PIPE)
pty = sim.stdout.readline().decode().strip()
d = tempfile.mkdtemp(prefix="cgrt")
os.mkdir(d + "/INI")
os.mkdir(d + "/run", 0o700)
shutil.copy(a.dulanip, d + "/DULANIP")
s = socket.socket()
s.bind(("127.0.0.1", 0))
port = s.getsockname()[1]
s.close()
with open(d + "/INI/DULANIP.INI", "w", newline="") as ini:   # 115200 Bd, no handshake
    ini.write(f"[PROGRAMM]\r\nTCPIPPORT={port}\r\nLANGUAGE=1\r\nAUTOPROGENDE=0\r\nPROTOKOLL={a.log}\r\n"
              f"[SERIELL]\r\nCOMPORT=1\r\nBAUDRATE=13\r\nPARITY=0\r\nHANDSHAKE=0\r\nSTOPBITS=0\r\nDEVICE={pty}\r\n")
out = d + "/callgrind.out"
env = dict(os.environ, XDG_RUNTIME_DIR=d + "/run", QT_QPA_PLATFORM="offscreen")
vg = subprocess.Popen(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, d + "/DULANIP"], cwd=d, env=env,
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def connect():
    for _ in range(600):
        try:
            return socket.create_connection(("127.0.0.1", port))
        except OSError:
            time.sleep(0.2)
    sys.exit("DULANIP did not start")


clients = [connect() for _ in range(a.clients)]
request = b"\x02A1: VER\n"


def run(trips):
    sel = selectors.DefaultSelector()
    for c in clients:
        c.send(request)
        sel.register(c, selectors.EVENT_READ, bytearray())
    sent, done = len(clients), 0
    while done < sent:
        for key, _ in sel.select(60):
            data = key.fileobj.recv(65536)
            if not data:
                sys.exit("connection closed")
            buf = key.data
            buf += data
            while b"\x1a" in buf:
                del buf[:buf.index(b"\x1a") + 1]
                done += 1
                if sent < trips:
                    key.fileobj.send(request)
                    sent += 1
    for c in clients:
        sel.unregister(c)
    return done


run(200)
time.sleep(1)
subprocess.run(["callgrind_control", "-z", str(vg.pid)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
trips = run(a.trips)
subprocess.run(["callgrind_control", "-d", "measured", str(vg.pid)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
for c in clients:
    c.close()
vg.terminate()
vg.wait()
sim.terminate()
sim.wait()

report = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out + ".1"],
                        capture_output=True, text=True).stdout
def inclusive(name):
    m = re.search(r"^\s*([\d,]+) .*" + re.escape(name), report, re.M)
    return int(m.group(1).replace(",", "")) if m else 0
total = inclusive("QSocketNotifier::event(QEvent*)") + inclusive("ServerLog::Flush()")
print(f"log {'on' if a.log else 'off'}, {a.clients} clients, {trips} round trips: "
      f"{total / trips:.0f} instructions per round trip (profile: {out}.1)")
