# Two entry points that do all the set-up on a fresh Debian 12 machine:
#   make run    install what the program needs, configure, build the program alone and start it
#   make test   install what the tests need besides, build everything and run every test through CTest
BUILD    ?= build
PREFIX   ?= /usr/local
JOBS     ?= $(shell nproc)
# Tests run four more at a time than there are cores: most of a window-manager test's time is spent
# waiting for the window manager or the program (on two cores the suite took 27 min two at a time, 14 six).
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 4 )))
# What the program needs to build and run (Qt's private headers: a screen's scale fitted while the program
# runs and at its start without a second making; without them the program builds and fits the screens as
# they are at its start; qt6-wayland: its window on a Wayland desktop; libwayland-dev: it hears a Wayland
# output's scale change while it runs).
PROGRAM_PACKAGES := cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-private-dev qt6-wayland libwayland-dev libxcb1-dev libhidapi-dev libudev-dev \
            libfontconfig-dev libxlsxwriter-dev zlib1g-dev qt6-translations-l10n fonts-liberation fonts-wqy-microhei
# What the tests, benchmarks and fuzzers need besides: test libraries, clang, a faster linker, X servers, window
# managers and Wayland compositors (sway; mutter, GNOME's, with gdbus to set its output's scale), a pointer driver, the desktop-entry checker, and the file systems the saves
# are tried on; and the X server's test extension, through which the drop matrix moves the mouse.
# Without what they recommend: kwin-x11's recommendations are a whole desktop, with fonts that would change
# the faces the tests measure.
TEST_PACKAGES := libxcb-xfixes0-dev libxcb-xtest0-dev libgtest-dev libgmock-dev libbenchmark-dev clang lld xvfb openbox metacity icewm \
            xfwm4 xfce4-panel twm fluxbox kwin-x11 kwin-style-breeze sway xdotool x11-utils x11-xserver-utils \
            desktop-file-utils bindfs libfuse3-dev libfuse-dev sshfs openssh-sftp-server ntfs-3g exfat-fuse \
            exfatprogs fusefat dosfstools dbus-daemon mutter libglib2.0-bin
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# The program alone, and what `make install` puts in place.
PROGRAM_TARGETS := zk470 zk470-icon-pngs

.PHONY: deps deps-test configure configure-test build build-test run test bench gallery install clean

# Another package manager (a desktop's first updates, say) may hold one of apt's locks. apt-get waits up
# to LOCK_WAIT seconds for dpkg's itself; it stops at once on the package lists' lock (which `update`
# takes) and the download folder's (which `install` takes), so for those `wait_for_locks` waits first, up
# to LOCK_WAIT seconds each. Whoever holds a lock that is waited for is named first. APT_OPTIONS go to
# apt-get and tell where its folders, and so its locks, are (the set-up test points them elsewhere).
LOCK_WAIT ?= 1800
APT_OPTIONS ?=
APT_GET  := $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=$(LOCK_WAIT) $(APT_OPTIONS)

# Perl (perl-base is part of every Debian system) with the seconds to wait and lock files: returns
# once no other process holds any of them, asking as apt would take them (a whole-file fcntl write
# lock) but taking none, so that no other package manager ever finds them held by this wait; fails
# when one is still held after the time given. lslocks names the holders.
define wait_for_locks
use strict; use Fcntl; use Cwd qw(realpath);
$| = 1;
my $wait = shift;
my $end = time + $wait;
for my $lock (@ARGV) {
    open(my $f, "<", $lock) or next;  # no lock file: nothing holds it
    my $named = 0;
    while (1) {
        my $l = pack("s", F_WRLCK) . "\0" x 62;  # type, then whence, start and length 0: the whole file
        fcntl($f, F_GETLK, $l) or die "$lock: $!\n";
        last if unpack("s", $l) == F_UNLCK;
        if (!$named++) {
            my $path = realpath($lock) // $lock;
            my %seen;
            my @held = grep { @$_ == 3 && $_->[2] eq $path && !$seen{$_->[1]}++ }
                       map { [split] } `lslocks -n -r -o COMMAND,PID,PATH,BLOCKER 2>/dev/null`;
            printf "Waiting (up to %d s) for %s, process %s, to release %s\n", $wait, @$_[0, 1], $lock for @held;
            printf "Waiting (up to %d s) for another process to release %s\n", $wait, $lock unless @held;
        }
        die "$lock is still held after $wait s (LOCK_WAIT)\n" if time > $end;
        select(undef, undef, undef, 0.25);
    }
}
endef
deps deps-test: export WAIT_FOR_LOCKS := $(value wait_for_locks)
WAIT_FOR := $(SUDO) perl -e "$$WAIT_FOR_LOCKS" $(LOCK_WAIT)

# Installs whichever of $(1) is missing, with the options $(2). The locks are where apt-config, given
# APT_OPTIONS, says apt keeps them; the holders of dpkg's, for which apt-get waits, are named first.
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  lists=/var/lib/apt/lists/ archives=/var/cache/apt/archives/ status=/var/lib/dpkg/status; \
	  eval "$$(apt-config $(APT_OPTIONS) shell lists Dir::State::lists/d archives Dir::Cache::archives/d status Dir::State::status/f)"; \
	  admin=$$(readlink -f "$${status%/*}"); \
	  $(SUDO) lslocks -n -r -o COMMAND,PID,PATH,BLOCKER 2>/dev/null | awk -v a="$$admin" 'NF == 3 && ($$3 == a "/lock-frontend" || $$3 == a "/lock") && !seen[$$2]++ { \
	    printf "Waiting (up to %d s) for %s, process %s, to release %s\n", $(LOCK_WAIT), $$1, $$2, $$3 }'; \
	  $(WAIT_FOR) "$${lists}lock" && $(APT_GET) update && \
	    $(WAIT_FOR) "$${archives}lock" && $(APT_GET) install -y $(2) $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PROGRAM_PACKAGES))

deps-test: deps
	$(call install_missing,$(TEST_PACKAGES),--no-install-recommends)

# A new build folder of `make run` builds no tests; `make test` turns them on in whichever it finds.
configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZK_BUILD_TESTS=OFF -DZK_BUILD_BENCH=OFF

configure-test: deps-test
	@if [ ! -f $(BUILD)/build.ninja ] || ! grep -q '^ZK_BUILD_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt \
	     || ! grep -q '^ZK_BUILD_BENCH:BOOL=ON' $(BUILD)/CMakeCache.txt; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK_BUILD_TESTS=ON -DZK_BUILD_BENCH=ON; \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS)

build-test: configure-test
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/zk470

test: build-test
	ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS)

bench: build-test
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# Every control, page and dialog in both languages: $(BUILD)/gallery/<name>-<zh|en>.png
gallery: configure-test
	cmake --build $(BUILD) -j $(JOBS) --target zk470-gallery
	QT_QPA_PLATFORM=offscreen ./$(BUILD)/gallery/zk470-gallery

# The program, its desktop entry and icon under PREFIX, and the device's udev rule (/etc/udev/rules.d,
# or /usr/lib/udev/rules.d for PREFIX=/usr). DESTDIR stages the files and touches nothing else.
install: build
	@if [ -n "$(DESTDIR)" ]; then \
	  DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip; \
	else \
	  $(SUDO) cmake --install $(BUILD) --prefix "$(PREFIX)" --strip || exit 1; \
	  $(SUDO) udevadm control --reload-rules 2>/dev/null && \
	    $(SUDO) udevadm trigger --subsystem-match=hidraw --action=change 2>/dev/null || true; \
	  $(SUDO) update-desktop-database -q "$(PREFIX)/share/applications" 2>/dev/null || true; \
	  $(SUDO) gtk-update-icon-cache -q -t "$(PREFIX)/share/icons/hicolor" 2>/dev/null || true; \
	  echo "Installed. If the device was plugged in already, unplug and replug it once."; \
	fi

clean:
	rm -rf $(BUILD)
