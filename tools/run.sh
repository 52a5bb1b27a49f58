#!/usr/bin/env bash
# Runs the chain: the station simulator on a pseudo-terminal, DULANIP on that line, and OXAwin
# connected to DULANIP. The programs run from a scratch program folder with their own settings;
# everything started here is stopped when the client ends (or on Ctrl+C).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh
bin="$(pwd)/${BUILD_DIR:-build}/bin"
port=${OXA_PORT:-1700}

folder=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT INT TERM

# The simulator prints the path of its line first.
"$bin/stationsim" > "$folder/stationsim.out" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$folder/stationsim.out" ] && break
  sleep 0.05
done
line=$(head -n 1 "$folder/stationsim.out")
echo "station simulator on $line"

# A program folder of their own: the settings live in INI/ beside the executables.
cp "$bin/DULANIP" "$folder/"
cp "$bin"/*.so* "$folder/" 2>/dev/null || true
mkdir -p "$folder/INI"
cat > "$folder/INI/DULANIP.INI" <<INI
[PROGRAMM]
TCPIPPORT=$port
LANGUAGE=1
PROTOKOLL=1
AUTOPROGENDE=1
[SERIELL]
COMPORT=1
DEVICE=$line
BAUDRATE=6
PARITY=0
HANDSHAKE=0
STOPBITS=0
INI
"$folder/DULANIP" &
pids+=($!)
echo "DULANIP listening on port $port (log: $folder/DULANIP.LOG)"

if [ -x "$bin/OXAwin" ]; then
  cp "$bin/OXAwin" "$folder/"
  # DULANSTART: when a disconnect has ended the server (AUTOPROGENDE), the next connect starts it again.
  cat > "$folder/INI/OXAwin.INI" <<INI
[PROGRAMM]
HOST=127.0.0.1
OXATIMEOUT=20000
LANGUAGE=1
TCPIPPORT=$port;DULANSTART
[HOSTS]
Local=127.0.0.1;$port;DULANSTART
INI
  sleep 1
  "$folder/OXAwin"
else
  echo "OXAwin is not built yet: DULANIP runs until it is closed (or Ctrl+C)."
  wait "${pids[1]}"
fi
