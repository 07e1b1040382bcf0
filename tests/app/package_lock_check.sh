#!/bin/sh
# `make deps` while another package manager holds one of apt's locks, as apt-get holds it (a whole-file
# fcntl write lock): it names the holder, waits, and installs once the lock is released; it gives up
# after LOCK_WAIT seconds. The locks lie in folders of the test's own (APT_OPTIONS); apt-get and sudo
# are stand-ins on PATH (the apt-get takes its lock as apt-get does and fails the same way when it is
# held); apt-config, dpkg-query and lslocks are the real ones. Nothing is installed and no lock of the
# machine is taken.
# Run by CTest: package_lock_check.sh <project> <output folder> <deadline in ms>
set -u
SOURCE=$1
OUT=$2/$$
DEADLINE=$(( ($3 + 999) / 1000 ))
rm -rf "$OUT"
mkdir -p "$OUT/bin" "$OUT/lists" "$OUT/archives" "$OUT/dpkg" || exit 1
# What the test started, by process (the holders) or process group (each make and what it runs).
trap 'for p in $(cat "$OUT"/pids 2>/dev/null); do kill -- "$p" 2>/dev/null; done' EXIT

fail() {
  echo "FAIL: $*"
  for f in make.out apt-calls; do [ -f "$OUT/$f" ] && { echo "--- $f"; cat "$OUT/$f"; }; done
  exit 1
}

# Polls `$1` (a shell condition) until it holds or the suite's deadline passes.
wait_for() {
  end=$(($(date +%s) + DEADLINE))
  while ! eval "$1"; do
    [ "$(date +%s)" -le $end ] || return 1
    sleep 0.1
  done
}

cat > "$OUT/bin/sudo" <<'EOF'
#!/bin/sh
exec "$@"
EOF
# apt-get: `update` takes the lock in Dir::State::Lists, `install` the one in Dir::Cache::Archives,
# without waiting, as apt-get 2.6 does; each call is written down.
cat > "$OUT/bin/apt-get" <<EOF
#!/usr/bin/perl
use strict; use Fcntl;
my (\$lists, \$archives);
for (my \$i = 0; \$i < @ARGV; ++\$i) {
    \$lists = \$1 if \$ARGV[\$i] eq "-o" && \$ARGV[\$i + 1] =~ /^Dir::State::Lists=(.*)/;
    \$archives = \$1 if \$ARGV[\$i] eq "-o" && \$ARGV[\$i + 1] =~ /^Dir::Cache::Archives=(.*)/;
}
my \$dir = grep({ \$_ eq "update" } @ARGV) ? \$lists : \$archives;
defined \$dir or die "E: no folder of the test's own given for this call: @ARGV\n";
sysopen(my \$f, "\$dir/lock", O_RDWR | O_CREAT, 0640) or die "E: Could not open lock file \$dir/lock\n";
my \$l = pack("s", F_WRLCK) . "\\0" x 62;
unless (fcntl(\$f, F_SETLK, \$l)) {
    print STDERR "E: Could not get lock \$dir/lock\n";
    exit 100;
}
open(my \$calls, ">>", "$OUT/apt-calls") or die;
print \$calls "apt-get @ARGV\n";
EOF
# The other package manager: holds the lock files it is given as apt-get does until it is killed
# or this test ends.
cat > "$OUT/holder" <<'EOF'
use strict; use Fcntl;
my $parent = getppid();
my @held;
for my $lock (@ARGV) {
    sysopen(my $f, $lock, O_RDWR | O_CREAT, 0640) or die "$lock: $!";
    my $l = pack("s", F_WRLCK) . "\0" x 62;
    fcntl($f, F_SETLK, $l) or die "$lock: $!";
    push @held, $f;
}
$| = 1;
print "held\n";
select(undef, undef, undef, 0.1) while getppid() == $parent;
EOF
chmod +x "$OUT/bin/sudo" "$OUT/bin/apt-get"

# Starts the holder of the lock files given; HOLDER is its process.
hold() {
  perl "$OUT/holder" "$@" > "$OUT/held" 2>&1 &
  HOLDER=$!
  echo $HOLDER >> "$OUT/pids"
  wait_for 'grep -q held "$OUT/held"' || fail "the holder did not take $*: $(cat "$OUT/held")"
}

release() {
  kill $HOLDER
  wait $HOLDER 2>/dev/null
}

# Starts `make deps` for the packages $1 with LOCK_WAIT=$2; it writes its status to make.rc.
start_make() {
  rm -f "$OUT/make.rc" "$OUT/make.out" "$OUT/apt-calls"
  touch "$OUT/apt-calls"
  setsid sh -c 'env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH="$0/bin:$PATH" make --no-print-directory -C "$1" deps \
      PROGRAM_PACKAGES="$2" LOCK_WAIT="$3" \
      APT_OPTIONS="-o Dir::State::Lists=$0/lists/ -o Dir::Cache::Archives=$0/archives/ -o Dir::State::status=$0/dpkg/status" \
      > "$0/make.out" 2>&1; echo $? > "$0/make.rc"' "$OUT" "$SOURCE" "$1" "$2" &
  echo -$! >> "$OUT/pids"
}

make_ended() {
  wait_for '[ -s "$OUT/make.rc" ]' || fail "make deps did not end"
  cat "$OUT/make.rc"
}

said() { grep -qsF -- "$1" "$OUT/make.out"; }

UPDATE="apt-get -q -o DPkg::Lock::Timeout=600 -o Dir::State::Lists=$OUT/lists/ -o Dir::Cache::Archives=$OUT/archives/ -o Dir::State::status=$OUT/dpkg/status update"
INSTALL="apt-get -q -o DPkg::Lock::Timeout=600 -o Dir::State::Lists=$OUT/lists/ -o Dir::Cache::Archives=$OUT/archives/ -o Dir::State::status=$OUT/dpkg/status install -y zk470-no-such-package"

# The package lists' lock (apt-get update) and the download folder's (apt-get install), each held
# while make starts: the holder is named, nothing that needs the lock runs while it is held, and the
# install follows once it is released.
for lock in lists archives; do
  hold "$OUT/$lock/lock"
  start_make zk470-no-such-package 600
  wait_for "said 'Waiting (up to 600 s) for perl, process $HOLDER, to release $OUT/$lock/lock' || [ -s \"\$OUT/make.rc\" ]"
  said "Waiting (up to 600 s) for perl, process $HOLDER, to release $OUT/$lock/lock" || fail "$lock: the holder was not named"
  # Still held two seconds later: make still waits, and has run only what needs no such lock.
  sleep 2
  [ ! -s "$OUT/make.rc" ] || fail "$lock: make deps ended while the lock was held"
  before=""
  [ $lock = archives ] && before="$UPDATE"
  [ "$(cat "$OUT/apt-calls")" = "$before" ] || fail "$lock: apt-get ran while the lock was held"
  release
  [ "$(make_ended)" = 0 ] || fail "$lock: make deps failed once the lock was released"
  [ "$(cat "$OUT/apt-calls")" = "$(printf '%s\n%s' "$UPDATE" "$INSTALL")" ] || fail "$lock: not updated, then installed"
  [ "$(grep -c Waiting "$OUT/make.out")" = 1 ] || fail "$lock: named another holder or one twice"
done

# A lock held for longer than LOCK_WAIT: make deps says so and fails, and installs nothing.
hold "$OUT/lists/lock"
start_make zk470-no-such-package 1
[ "$(make_ended)" != 0 ] || fail "make deps did not fail on a lock held past LOCK_WAIT"
said "$OUT/lists/lock is still held after 1 s (LOCK_WAIT)" || fail "make deps did not say that it gave up"
[ ! -s "$OUT/apt-calls" ] || fail "apt-get ran while the lists' lock was held"
release

# dpkg's locks, for which apt-get waits itself: their holder is named once, and apt-get is told to wait.
hold "$OUT/dpkg/lock-frontend" "$OUT/dpkg/lock"
start_make zk470-no-such-package 600
[ "$(make_ended)" = 0 ] || fail "make deps failed"
said "Waiting (up to 600 s) for perl, process $HOLDER, to release $OUT/dpkg/lock-frontend" || fail "dpkg's holder was not named"
[ "$(grep -c Waiting "$OUT/make.out")" = 1 ] || fail "dpkg's holder named twice"
[ "$(cat "$OUT/apt-calls")" = "$(printf '%s\n%s' "$UPDATE" "$INSTALL")" ] || fail "apt-get not told to wait for dpkg's lock"
release

# Nothing missing: no package manager is asked and no lock is waited for, held or not.
hold "$OUT/lists/lock"
start_make cmake 600
[ "$(make_ended)" = 0 ] || fail "make deps with nothing missing failed"
[ ! -s "$OUT/apt-calls" ] && ! said Waiting || fail "make deps with nothing missing ran apt-get or waited"
release

rm -rf "$OUT"
