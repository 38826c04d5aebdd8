# Shared by the scripts: installing what is missing and building.
# Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${VELKARO_BUILD:-$ROOT/build}

# What building and running the program needs, on Debian 12.
PROGRAM_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev libxcb1-dev fonts-wqy-microhei xdg-utils
                  qt6-translations-l10n
                  xvfb openbox xdotool x11-utils imagemagick
                  # For the Debian package: CPack finds its libraries with file and dpkg-shlibdeps.
                  dpkg-dev file)
# What the tests need besides: the formatter, clang with libFuzzer for the
# fuzz targets, the desktop entry and AppStream
# validators, and a D-Bus session with the accessibility bus for the AT-SPI
# client pyatspi.
TEST_PACKAGES=(googletest libgtest-dev python3 clang-format clang libclang-rt-dev locales
               desktop-file-utils appstream dbus-daemon dbus-bin at-spi2-core python3-pyatspi
               # A Wayland session: GNOME's compositor, XWayland, Qt's Wayland support.
               mutter xwayland qt6-wayland)

# What the Windows builds and their tests under Wine need: the 64-bit and the
# 32-bit cross compilers, and Wine for both (wine32 is of Debian's i386
# architecture, which ensure_packages adds where a package asks for it).
# fonts-wine has the Marlett font, in which Wine draws the caption buttons of
# every window.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 wine32:i386 fonts-wine)

# What scripts/release needs besides the three builds: git for the source,
# wixl and msibuild for the Windows installer, which runs on a stopped clock
# (faketime), GnuPG to sign the sums, and Debian's checker of packages for
# the tests of the .deb.
RELEASE_PACKAGES=(git python3 wixl msitools faketime gnupg lintian)

# What the page needs: emscripten to build it (with its own sysroot, offline),
# nginx to serve it, and PIL to read the pixels of its screenshots. It is
# tested in the three browser engines: Chromium with its driver and selenium;
# Firefox, driven over WebDriver BiDi (a WebSocket client); and WebKit, a
# bare WebKitGTK view in a GTK window of the test's own. Firefox and WebKit
# are driven headed on Xvfb, with real keys and clicks from xdotool.
WEB_PACKAGES=(cmake ninja-build emscripten nginx python3 python3-pil
              chromium chromium-driver python3-selenium
              firefox-esr python3-websocket
              python3-gi gir1.2-gtk-3.0 gir1.2-webkit2-4.1
              xvfb xdotool)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages that are not installed yet; asks the network
# only when something is missing.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  # A package of another architecture (wine32:i386) needs that architecture
  # added before the package lists are read.
  for package in "${missing[@]}"; do
    [[ $package == *:* ]] || continue
    dpkg --print-foreign-architectures | grep -qx "${package##*:}" ||
      as_root dpkg --add-architecture "${package##*:}"
  done
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Installs the page's test tools from the npm registry (the accessibility
# audit, axe-core), at the versions tests/web/package-lock.json pins, unless
# they already are. Debian's npm comes in where no npm is installed.
ensure_web_test_tools() {
  local folder=$ROOT/tests/web
  command -v npm >/dev/null || ensure_packages npm
  [ "$folder/node_modules/.package-lock.json" -nt "$folder/package-lock.json" ] && return 0
  npm ci --prefix "$folder" --no-audit --no-fund --loglevel=error
}

# ensure_locale NAME: generates a locale such as zh_CN.UTF-8 when the C
# library lacks it and the user may; otherwise the tests that need it say so
# and skip.
ensure_locale() {
  local name=$1
  locale -a 2>/dev/null | grep -qix "${name/UTF-8/utf8}" && return 0
  if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
    as_root localedef -i "${name%%.*}" -f UTF-8 "$name"
  else
    echo "The locale $name is missing, and generating it needs root: its tests will be skipped."
  fi
}

# build DIRECTORY [cmake options...]: configures once and builds.
build() {
  local directory=$1
  shift
  cmake -S "$ROOT" -B "$directory" -G Ninja "$@" >/dev/null
  cmake --build "$directory" -j "$(nproc)"
}

# build_web DIRECTORY [cmake options...]: configures once with emscripten and
# builds the page: index.html, Velkaro.js, Velkaro.wasm and the icon.
build_web() {
  local directory=$1
  shift
  # Optimising, emscripten runs its JavaScript tools under node, which finds
  # Debian's node modules (acorn) only here.
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  emcmake cmake -S "$ROOT" -B "$directory" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$directory" -j "$(nproc)"
}

# start_virtual_display WORKDIR: starts a private X server (Xvfb, 1024x768,
# no window manager), exports DISPLAY and sets XVFB_PID for the caller to end
# it. Xvfb writes its display number to the pipe once it accepts connections,
# so reading that line is the wait for it to be ready. -noreset: by default
# the server resets whenever its last client leaves, and turns away whoever
# connects meanwhile.
start_virtual_display() {
  local workdir=$1 number
  mkfifo "$workdir/displayfd"
  # It ends with whoever started it, whatever ends that (setpriv's
  # --pdeathsig): a script killed outright leaves no X server behind.
  setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
    3>"$workdir/displayfd" 2>"$workdir/xvfb.log" &
  XVFB_PID=$!
  if ! read -r -t 20 number <"$workdir/displayfd"; then
    echo "Xvfb did not start:" >&2
    cat "$workdir/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

# guard_with COMMAND...: runs the command once this shell is gone, however
# it went (killed outright too), from a guard process that waits for that
# and nothing else; for what ends only when asked, such as a Wine server.
# Kill the guard (its pid is GUARD_PID) once it is no longer needed.
guard_with() {
  setpriv --pdeathsig TERM -- bash -c 'trap '"'"'kill "$sleeper" 2>/dev/null; "$@"; exit'"'"' TERM
    sleep infinity & sleeper=$!; wait "$sleeper"' guard "$@" &
  GUARD_PID=$!
}

# nginx is in /usr/sbin, which is not on an ordinary user's PATH on Debian.
NGINX=${VELKARO_NGINX:-/usr/sbin/nginx}

# start_web_server FOLDER PORT WORKDIR: serves FOLDER on
# http://127.0.0.1:PORT/ through nginx with the project's configuration,
# scripts/nginx.conf.in, filled in as WORKDIR/nginx.conf; nginx keeps its pid
# file and temporary folders in WORKDIR too. Returns once nginx listens, and
# sets WEB_SERVER_PID for stop_web_server.
start_web_server() {
  local folder port=$2 workdir=$3 config tries
  folder=$(cd "$1" && pwd)
  config=$(<"$ROOT/scripts/nginx.conf.in")
  # Quoted, so that an & in a path stays an &.
  config=${config//@FOLDER@/"$folder"}
  config=${config//@PORT@/"$port"}
  config=${config//@WORKDIR@/"$workdir"}
  printf '%s\n' "$config" >"$workdir/nginx.conf"
  rm -f "$workdir/nginx.pid"
  setpriv --pdeathsig KILL -- "$NGINX" -p "$workdir" -c "$workdir/nginx.conf" -e stderr &
  WEB_SERVER_PID=$!
  # nginx writes its pid file once its socket listens, and ends at once when
  # it cannot listen (the port taken, say), having said why.
  for ((tries = 0; tries < 200; tries++)); do
    [ -s "$workdir/nginx.pid" ] && return 0
    kill -0 "$WEB_SERVER_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "nginx did not start serving on 127.0.0.1:$port" >&2
  stop_web_server
  return 1
}

# stop_web_server: ends the nginx that start_web_server started, if any.
stop_web_server() {
  [ -n "${WEB_SERVER_PID:-}" ] || return 0
  kill "$WEB_SERVER_PID" 2>/dev/null || true
  wait "$WEB_SERVER_PID" 2>/dev/null || true
  WEB_SERVER_PID=
}
