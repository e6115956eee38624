#!/usr/bin/env bash
# The server sync's figures beside vdirsyncer's, on one Radicale (no
# authentication, 127.0.0.1, a storage folder of its own). Not run by CI.
#   bench/sync_bench.sh [BUILD_DIR] [CARDS] [push,pull]
# Rows, each for quillet-tool sync and for vdirsyncer (a vdir on each side):
#   push  the first sync of CARDS cards into an empty address book
#   pull  the first sync of an address book of CARDS cards (written straight
#         into Radicale's storage folder before it starts) into an empty side
#   10+10 a sync after 10 cards were added here and 10 changed on the server
#         (after the pull)
# Radicale's PUT slows as a collection grows (about 40 ms a card at 2,000),
# so the push rows of 10,000 cards take the better part of an hour: "pull"
# as the third argument runs the pull rows alone.
# Needs radicale, vdirsyncer, curl and bc (Debian packages).
set -euo pipefail

for command in radicale vdirsyncer curl bc; do
  command -v "$command" > /dev/null && continue
  echo "$command is missing: sudo apt-get install -y --no-install-recommends radicale vdirsyncer curl bc" >&2
  exit 1
done

build=${1:-build/release}
cards=${2:-10000}
rows=${3:-push,pull}
tool=$(realpath "$build/bin/quillet-tool")
py=/usr/bin/python3
work=$(mktemp -d)
trap 'kill $(cat "$work/radicale.pid" 2>/dev/null) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

# CARDS vCards 3.0 in cards/, one file each, and all of them in all.vcf.
"$py" - "$cards" <<'PY'
import os, sys
n = int(sys.argv[1])
os.makedirs("cards")
with open("all.vcf", "w", newline="") as whole:
    for i in range(n):
        uid = "bench-%06d" % i
        text = ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nFN:Ann Person%d\r\nN:Person%d;Ann;;;\r\n"
                "ORG:Company %d\r\nTEL;TYPE=WORK:+1 555 %07d\r\nEMAIL:ann%d@example.org\r\n"
                "NOTE:card %d of the benchmark\r\nREV:20260101T000000Z\r\nEND:VCARD\r\n") % (uid, i, i, i % 97, i, i, i)
        with open("cards/%s.vcf" % uid, "w", newline="") as one:
            one.write(text)
        whole.write(text)
PY

# The pull rows' address books, straight into the storage folder.
for book in pull-quillet pull-vdirsyncer; do
  mkdir -p "storage/collection-root/bench/$book"
  echo '{"tag": "VADDRESSBOOK"}' > "storage/collection-root/bench/$book/.Radicale.props"
  cp cards/*.vcf "storage/collection-root/bench/$book/"
done

port=$("$py" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$py" -m radicale --config "" --server-hosts "127.0.0.1:$port" --storage-filesystem-folder "$work/storage" \
  --auth-type none --logging-level error > radicale.log 2>&1 &
echo $! > radicale.pid
base="http://127.0.0.1:$port/bench"
for _ in $(seq 50); do curl -s -o /dev/null "$base/" && break; sleep 0.1; done

mkbook() {
  curl -s -o /dev/null -u bench:x -X MKCOL -H 'Content-Type: application/xml' "$base/$1/" --data \
    '<?xml version="1.0"?><mkcol xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><set><prop><resourcetype><collection/><C:addressbook/></resourcetype></prop></set></mkcol>'
}
vdir_config() {  # NAME BOOK
  mkdir -p "vdir-$1" "status-$1"
  cat > "vdirsyncer-$1.conf" <<CONF
[general]
status_path = "$work/status-$1/"
[pair $1]
a = "$1_local"
b = "$1_server"
collections = null
conflict_resolution = "b wins"
[storage $1_local]
type = "filesystem"
path = "$work/vdir-$1/"
fileext = ".vcf"
[storage $1_server]
type = "carddav"
url = "$base/$2/"
username = "bench"
password = "x"
CONF
}
# row NAME PEER COMMAND...: runs the command and prints its time, or its
# output and ends the benchmark when it fails.
row() {
  local name=$1 peer=$2 start
  shift 2
  start=$(date +%s.%N)
  "$@" > run.log 2>&1 || { cat run.log >&2; tail -20 radicale.log >&2; exit 1; }
  printf '%-7s %-12s %8.2f s\n' "$name" "$peer" "$(echo "$(date +%s.%N) - $start" | bc)"
}
export QUILLET_DAV_PASSWORD=x

echo "CardDAV sync, $cards cards, Radicale $("$py" -m radicale --version) on 127.0.0.1"
if [[ $rows == *push* ]]; then
mkbook push-quillet
"$tool" new q.qlt > /dev/null
"$tool" import all.vcf q.qlt > /dev/null
row push quillet "$tool" sync q.qlt "$base/push-quillet/" --user bench
mkbook push-vdirsyncer
vdir_config push push-vdirsyncer
cp cards/*.vcf vdir-push/
vdirsyncer -c vdirsyncer-push.conf discover < /dev/null > discover.log 2>&1
row push vdirsyncer vdirsyncer -c vdirsyncer-push.conf sync
fi
[[ $rows == *pull* ]] || exit 0
"$tool" new p.qlt > /dev/null
row pull quillet "$tool" sync p.qlt "$base/pull-quillet/" --user bench
vdir_config pull pull-vdirsyncer
vdirsyncer -c vdirsyncer-pull.conf discover < /dev/null > discover.log 2>&1
row pull vdirsyncer vdirsyncer -c vdirsyncer-pull.conf sync
# 10 added here, 10 changed on the server, on the pulled sides
"$py" - <<'PY'
for i in range(10):
    uid = "bench-new-%d" % i
    text = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nFN:New Person%d\r\nN:Person%d;New;;;\r\nEND:VCARD\r\n" % (uid, i, i)
    open("new-%d.vcf" % i, "w", newline="").write(text)
    open("vdir-pull/%s.vcf" % uid, "w", newline="").write(text)
PY
cat new-*.vcf > new.vcf
"$tool" import new.vcf p.qlt > /dev/null
for book in pull-quillet pull-vdirsyncer; do
  for i in $(seq 0 9); do
    uid=$(printf 'bench-%06d' $((i * cards / 10)))
    sed 's/NOTE:card/NOTE:changed card/' "cards/$uid.vcf" |
      curl -s -o /dev/null -X PUT -H 'Content-Type: text/vcard' --data-binary @- "$base/$book/$uid.vcf"
  done
done
row 10+10 quillet "$tool" sync p.qlt --user bench
row 10+10 vdirsyncer vdirsyncer -c vdirsyncer-pull.conf sync
