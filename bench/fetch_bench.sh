#!/usr/bin/env bash
# korva fetch of 500 accessions from a server on this machine, beside curl fetching the same URLs with
# --parallel --parallel-max 3 (the client's own limit per host). Usage: bench/fetch_bench.sh [path/to/korva]
set -euo pipefail
korva=${1:-build/bin/korva}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
cleanup() { [ -n "${server:-}" ] && kill "$server" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

cat > "$work/server.py" <<'PY'
import http.server, socketserver, sys
entry = open(sys.argv[1], 'rb').read()
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def do_GET(self):
        self.send_response(200)
        self.send_header('Content-Length', str(len(entry)))
        self.end_headers()
        self.wfile.write(entry)
    def log_message(self, *args):
        pass
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
with Server(('127.0.0.1', 0), Handler) as s:
    print(s.server_address[1], flush=True)
    s.serve_forever()
PY
python3 "$work/server.py" "$here/tests/fixtures/web/uniprot_p15455.txt" > "$work/port" &
server=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

cp "$here/data/KORVA.INI" "$work/KORVA.INI"
printf '\r\n[WEB]\r\nUNIPROT=http://127.0.0.1:%s\r\nPERHOST=3\r\n' "$port" >> "$work/KORVA.INI"
: > "$work/list.txt"
: > "$work/curl.cfg"
for i in $(seq 10000 10499); do
  echo "P$i" >> "$work/list.txt"
  printf 'url = "http://127.0.0.1:%s/uniprotkb/P%s.txt"\noutput = "/dev/null"\n' "$port" "$i" >> "$work/curl.cfg"
done

korva_run="$korva fetch --settings $work/KORVA.INI --list $work/list.txt"
curl_run="curl -s --parallel --parallel-max 3 -K $work/curl.cfg"
$korva_run > "$work/out.tsv"
echo "found: $(grep -c $'\tfound\t' "$work/out.tsv") of 500"
if command -v hyperfine > /dev/null; then
  hyperfine -w 1 -r 5 -N "$korva_run" "$curl_run"
else
  time $korva_run > /dev/null
  time $curl_run
fi
